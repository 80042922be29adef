/*
 * Switches and ticks game states. Enter and Exit mirror each other around the bus: a state
 * subscribes after its OnEnter and unsubscribes before its OnExit.
 */
#include "framework/StateManager.h"

#include <string>
#include <utility>

#include "engine/log/Log.h"
#include "engine/serialize/FieldVisitor.h"

namespace {

void Enter(State& state, EventSystemManager* bus) {
  engine::Log::Info(std::to_string(state.GetName()) + ": onEnter");
  state.OnEnter();
  state.RegisterEvents(bus);
}

void Exit(State& state, EventSystemManager* bus) {
  engine::Log::Info(std::to_string(state.GetName()) + ": onExit");
  state.UnRegisterEvents(bus);
  state.OnExit();
}

}  // namespace

void StateManager::Describe(engine::FieldVisitor& v) { v("m_eventSystemManager", m_eventSystemManager); }

void StateManager::RegisterState(std::shared_ptr<State> state) {
  if (!state) return;
  const int name = state->GetName();
  // Leaves m_currentState alone: a replaced state stays current, and activating its name then
  // makes a full switch to the new object.
  m_states[name] = std::move(state);
}

void StateManager::UnRegisterState(const State* state) {
  if (!state) return;
  m_states.erase(state->GetName());
}

void StateManager::UnRegisterStateByName(int stateName) { m_states.erase(stateName); }

void StateManager::ActiveState(int stateName) {
  auto found = m_states.find(stateName);
  if (found == m_states.end()) return;
  std::shared_ptr<State> next = found->second;
  EventSystemManager* bus = m_eventSystemManager.Get();
  if (next == m_currentState) {
    // Re-entering the current state: leave it first, so that it ends entered and subscribed
    // rather than exited and unsubscribed.
    Exit(*next, bus);
    Enter(*next, bus);
    return;
  }
  // Until Exit below has run, both states are subscribed and CurrentState still returns the old
  // one, even inside the new state's OnEnter.
  Enter(*next, bus);
  if (std::shared_ptr<State> previous = m_currentState) Exit(*previous, bus);
  m_currentState = std::move(next);
}

void StateManager::OnUpdate(float deltaTime, float unscaledDeltaTime) {
  // The local copy keeps the state alive through its own OnUpdate, which may switch to another
  // state.
  if (std::shared_ptr<State> current = m_currentState) current->OnUpdate(deltaTime, unscaledDeltaTime);
}
