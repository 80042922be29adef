#pragma once

// Works on one task at a time; the loaders keep a pool of agents fed from a queue.
template <class T>
class IAgent {
 public:
  virtual ~IAgent() = default;
  // The task being worked on, or nullptr.
  virtual const T* CurrentTask() const = 0;
  virtual void AddTask(T task) = 0;
  virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
  virtual void RemoveTask() = 0;
};
