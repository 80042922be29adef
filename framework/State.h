#pragma once

class EventSystemManager;

// A game-flow state. GetName must return the same value for the state's whole life.
class State {
 public:
  virtual ~State() = default;

  virtual void OnEnter() = 0;
  virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
  virtual void OnExit() = 0;
  virtual int GetName() const = 0;
  // `manager` may be null when the state machine has no bus.
  virtual void RegisterEvents(EventSystemManager* manager) = 0;
  virtual void UnRegisterEvents(EventSystemManager* manager) = 0;
};
