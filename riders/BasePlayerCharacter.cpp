/*
 * Setup and start switch m_state, whose entry code then already reads the new value; a changed
 * place goes to the mount, if there is one.
 */
#include "riders/BasePlayerCharacter.h"

void BasePlayerCharacter::OnInit() { ToState(PlayerState::Idle); }

void BasePlayerCharacter::OnStartGame() { ToState(PlayerState::Run); }

void BasePlayerCharacter::OnUpdate(float, float) { StateUpdate(m_state); }

void BasePlayerCharacter::SetRanking(int ranking) {
  if (ranking == m_ranking) return;
  m_ranking = ranking;
  if (BaseMount* mount = m_mount.Get()) mount->SetRanking(ranking);
}

void BasePlayerCharacter::ToState(PlayerState state) {
  m_state = state;
  StateEnter(state);
}
