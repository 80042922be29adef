#pragma once

#include <memory>
#include <optional>

#include "engine/assets/Resources.h"
#include "framework/IAgent.h"
#include "framework/ResourcesTask.h"

// Runs one background asset load: Wait -> (AddTask) Begin -> (first advance) Loading ->
// (load ended, completion callback run if any) Complete -> collected by the manager -> Wait.
class ResourcesAgent final : public IAgent<ResourcesTask> {
 public:
  enum class State { Wait = 0, Begin = 1, Loading = 2, Complete = 3 };

  const ResourcesTask* CurrentTask() const override { return m_task ? &*m_task : nullptr; }
  // Starts the engine's load of the task's path and calls its begin callback.
  void AddTask(ResourcesTask task) override;
  // Reports progress; once the load has ended stores the asset in the task, calls the
  // completion callback if there is one and becomes Complete either way.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void RemoveTask() override;

  State m_state = State::Wait;

 private:
  std::optional<ResourcesTask> m_task;
  std::shared_ptr<engine::ResourceRequest> m_resourceRequest;
};
