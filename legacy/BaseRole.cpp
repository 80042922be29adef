/*
 * Maps race phases to states, and each frame's update to one OnStateUpdate call for the current
 * state.
 */
#include "legacy/BaseRole.h"

#include "engine/serialize/FieldVisitor.h"

void BaseRole::Describe(engine::FieldVisitor& v) {
  v("m_roleID", m_roleID);
  v("m_mountID", m_mountID);
  v("m_isProtagonist", m_isProtagonist);
}

// Stores the state before the hook, so GetState inside OnStateEnter is already new.
void BaseRole::SwtichState(State state) {
  m_state = state;
  OnStateEnter(state);
}

void BaseRole::OnUpdate(float, float) { OnStateUpdate(m_state); }

void BaseRole::OnInit() { SwtichState(State::Idle); }

void BaseRole::OnStartGame() { SwtichState(State::Run); }

void BaseRole::OnReset() { SwtichState(State::Idle); }
