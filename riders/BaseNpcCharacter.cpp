/*
 * Routes each lifecycle call into the state machine: ToState stores the state before running its
 * entry, and OnUpdate steps the state stored at that moment.
 */
#include "riders/BaseNpcCharacter.h"

void BaseNpcCharacter::OnInit() { ToState(NpcState::Idle); }

void BaseNpcCharacter::OnStartGame() { ToState(NpcState::Run); }

void BaseNpcCharacter::OnUpdate(float, float) { StateUpdate(m_state); }

void BaseNpcCharacter::SetRanking(int ranking) {
  if (ranking == m_ranking) return;
  m_ranking = ranking;
  if (BaseMount* mount = m_mount.Get()) mount->SetRanking(ranking);
}

void BaseNpcCharacter::ToState(NpcState state) {
  m_state = state;
  StateEnter(state);
}
