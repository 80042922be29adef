#pragma once

#include <string>

#include "framework/AgentPool.h"
#include "framework/SceneAgent.h"
#include "framework/SceneTask.h"

// Loads and unloads scenes by name in the background through a pool of agents fed from a queue.
class SceneManager final : public AgentPool<SceneAgent, SceneTask> {
 public:
  // Queue a task; it starts at the loader's next tick. Any callback may be empty.
  void LoadAsync(std::string name, engine::LoadSceneMode mode, SceneTask::Complete complete,
                 SceneTask::Progress progress = {}, SceneTask::Begin begin = {}, SceneTask::Failed failed = {});
  void UnLoadAsync(std::string name, SceneTask::Complete complete, SceneTask::Progress progress = {},
                   SceneTask::Begin begin = {});
};
