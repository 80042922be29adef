#pragma once

#include <memory>
#include <optional>

#include "engine/assets/SceneLoader.h"
#include "framework/IAgent.h"
#include "framework/SceneTask.h"

// Runs one scene load or unload: Wait -> (AddTask) Begin -> (first advance) Run -> (ended,
// completion callback run if any) Complete -> reset by the manager -> Wait. An operation the
// engine refuses or that fails is dropped with an error line and no completion callback, and the
// agent is free again.
class SceneAgent final : public IAgent<SceneTask> {
 public:
  enum class State { Wait = 0, Begin = 1, Run = 2, Complete = 3 };

  const SceneTask* CurrentTask() const override { return m_task ? &*m_task : nullptr; }
  void AddTask(SceneTask task) override;
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void RemoveTask() override;

  State m_state = State::Wait;

 private:
  std::optional<SceneTask> m_task;
  std::shared_ptr<engine::SceneOperation> m_async;
};
