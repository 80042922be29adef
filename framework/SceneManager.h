#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "framework/SceneAgent.h"
#include "framework/SceneTask.h"

// Loads and unloads scenes by name in the background through a pool of agents fed from a queue.
class SceneManager final : public engine::Component {
 public:
  static constexpr int kDefaultAgentCount = 3;

  SceneManager() : m_agents(kDefaultAgentCount) {}
  // A copy gets as many fresh agents and an empty queue.
  SceneManager(const SceneManager& other) : engine::Component(other), m_agents(other.m_agents.size()) {}

  // "m_agentCount": the size of the agent pool.
  void Describe(engine::FieldVisitor& v) override;

  // Queue a task; it starts at the loader's next tick. Any callback may be empty.
  void LoadAsync(std::string name, engine::LoadSceneMode mode, SceneTask::Complete complete,
                 SceneTask::Progress progress = {}, SceneTask::Begin begin = {});
  void UnLoadAsync(std::string name, SceneTask::Complete complete, SceneTask::Progress progress = {},
                   SceneTask::Begin begin = {});
  // Advances the agents, frees the finished ones and hands queued tasks to free agents.
  void OnUpdate(float deltaTime, float unscaledDeltaTime);

  std::vector<SceneAgent> m_agents;

 private:
  std::optional<SceneTask> GetNextTask();

  std::deque<SceneTask> m_tasks;
};
