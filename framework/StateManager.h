#pragma once

#include <memory>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "framework/EventSystemManager.h"
#include "framework/State.h"

// The game-flow state machine: registered states by name, one current state, switched by
// ActiveState and ticked by OnUpdate.
class StateManager final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;

  // Stores `state` under its GetName, replacing any state stored there; null is ignored.
  void RegisterState(std::shared_ptr<State> state);
  void UnRegisterState(const State* state);
  void UnRegisterStateByName(int stateName);

  // The state under `stateName` if it is a T, else nullptr.
  template <class T>
  T* GetState(int stateName) const {
    auto found = m_states.find(stateName);
    return found == m_states.end() ? nullptr : dynamic_cast<T*>(found->second.get());
  }

  // Enters the state under `stateName`, then leaves the current one (the new state's OnEnter
  // runs before the old one's OnExit). An unknown name changes nothing.
  void ActiveState(int stateName);
  void OnUpdate(float deltaTime, float unscaledDeltaTime);

  State* CurrentState() const { return m_currentState.get(); }
  EventSystemManager* GetEventSystemManager() const { return m_eventSystemManager.Get(); }
  void SetEventSystemManager(EventSystemManager* manager) { m_eventSystemManager = manager; }

 private:
  // Shared so that a state unregistered while current stays alive until it is left.
  std::shared_ptr<State> m_currentState;
  std::unordered_map<int, std::shared_ptr<State>> m_states;
  engine::Ref<EventSystemManager> m_eventSystemManager;
};
