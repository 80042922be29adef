#include "framework/ResourcesManager.h"

#include <algorithm>
#include <utility>

#include "engine/serialize/FieldVisitor.h"

void ResourcesManager::Describe(engine::FieldVisitor& v) {
  auto count = static_cast<std::int32_t>(m_agents.size());
  v("m_agentCount", count);
  m_agents.resize(static_cast<std::size_t>(std::max<std::int32_t>(0, count)));
}

void ResourcesManager::LoadAsync(std::vector<ResourcesTask> tasks) {
  for (auto& task : tasks) m_tasks.push_back(std::move(task));
}

void ResourcesManager::Unload(const std::vector<std::string>& paths) {
  for (const auto& path : paths) m_datas.erase(path);
}

bool ResourcesManager::IsCached(const std::string& path, const engine::AssetType& type) const {
  const auto found = m_datas.find(path);
  return found != m_datas.end() && found->second.count(&type) > 0;
}

void ResourcesManager::UnloadUnusedAssets() { engine::Resources::UnloadUnusedAssets(); }

void ResourcesManager::OnUpdate(float deltaTime, float unscaledDeltaTime) {
  for (auto& agent : m_agents) {
    if (agent.m_state == ResourcesAgent::State::Begin || agent.m_state == ResourcesAgent::State::Loading)
      agent.OnUpdate(deltaTime, unscaledDeltaTime);
    if (agent.m_state == ResourcesAgent::State::Complete) {
      if (const ResourcesTask* task = agent.CurrentTask()) m_datas[task->path][task->assetType] = task->asset;
      agent.RemoveTask();
    }
  }
  if (m_tasks.empty() || m_agents.empty()) return;
  for (auto& agent : m_agents) {
    if (agent.m_state != ResourcesAgent::State::Wait) continue;
    std::optional<ResourcesTask> task = GetNextTask();
    if (!task) break;
    agent.AddTask(std::move(*task));
  }
}

std::optional<ResourcesTask> ResourcesManager::GetNextTask() {
  while (!m_tasks.empty()) {
    ResourcesTask task = std::move(m_tasks.front());
    m_tasks.pop_front();
    const auto path = m_datas.find(task.path);
    if (path == m_datas.end()) return task;
    const auto cached = path->second.find(task.assetType);
    if (cached == path->second.end() || !cached->second) return task;
    // Already cached as this kind: finish on the spot, without an agent.
    task.asset = cached->second;
    if (task.onBegin) task.onBegin(task.path);
    if (task.onProgress) task.onProgress(task.path, 1.0f);
    if (task.onComplete) task.onComplete(task.path, task.asset);
  }
  return std::nullopt;
}
