#include "framework/SceneManager.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/serialize/FieldVisitor.h"

void SceneManager::Describe(engine::FieldVisitor& v) {
  auto count = static_cast<std::int32_t>(m_agents.size());
  v("m_agentCount", count);
  m_agents.resize(static_cast<std::size_t>(std::max<std::int32_t>(0, count)));
}

void SceneManager::LoadAsync(std::string name, engine::LoadSceneMode mode, SceneTask::Complete complete,
                             SceneTask::Progress progress, SceneTask::Begin begin) {
  m_tasks.emplace_back(std::move(name), mode, std::move(complete), std::move(progress), std::move(begin));
}

void SceneManager::UnLoadAsync(std::string name, SceneTask::Complete complete, SceneTask::Progress progress,
                               SceneTask::Begin begin) {
  m_tasks.emplace_back(std::move(name), std::move(complete), std::move(progress), std::move(begin));
}

void SceneManager::OnUpdate(float deltaTime, float unscaledDeltaTime) {
  for (auto& agent : m_agents) {
    if (agent.m_state == SceneAgent::State::Begin || agent.m_state == SceneAgent::State::Run)
      agent.OnUpdate(deltaTime, unscaledDeltaTime);
    if (agent.m_state == SceneAgent::State::Complete) agent.RemoveTask();
  }
  if (m_tasks.empty() || m_agents.empty()) return;
  for (auto& agent : m_agents) {
    if (agent.m_state != SceneAgent::State::Wait) continue;
    std::optional<SceneTask> task = GetNextTask();
    if (!task) break;
    agent.AddTask(std::move(*task));
  }
}

std::optional<SceneTask> SceneManager::GetNextTask() {
  if (m_tasks.empty()) return std::nullopt;
  SceneTask task = std::move(m_tasks.front());
  m_tasks.pop_front();
  return task;
}
