#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/scene/Component.h"
#include "framework/ResourcesAgent.h"
#include "framework/ResourcesTask.h"

// Assets by resource path, loaded at once or in the background by a pool of agents fed from a
// queue, and cached by path for the manager's life (entries leave only through Unload).
class ResourcesManager final : public engine::Component {
 public:
  static constexpr int kDefaultAgentCount = 3;

  ResourcesManager() : m_agents(kDefaultAgentCount) {}
  // A copy gets as many fresh agents and an empty cache and queue.
  ResourcesManager(const ResourcesManager& other) : engine::Component(other), m_agents(other.m_agents.size()) {}

  // "m_agentCount": the size of the agent pool (loads that run at the same time).
  void Describe(engine::FieldVisitor& v) override;

  // The cached asset at `path` as a T, loading it first if the cache has nothing live there; an
  // empty result is cached too, and the next call tries again. nullptr when the cached asset is
  // of another kind.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    std::shared_ptr<engine::Asset>& entry = m_datas[std::string(path)];
    if (!entry) entry = engine::Resources::Load<T>(path);
    return std::dynamic_pointer_cast<T>(entry);
  }
  // Queues the tasks in order. Tasks for paths already cached finish without an agent when they
  // are handed out.
  void LoadAsync(std::vector<ResourcesTask> tasks);
  // Removes the paths from the cache; absent paths are no error.
  void Unload(const std::vector<std::string>& paths);
  // Asks the engine to release the assets nothing holds any more (the cache holds its own).
  void UnloadUnusedAssets();
  // Advances the agents, caches what they loaded, and hands queued tasks to free agents.
  void OnUpdate(float deltaTime, float unscaledDeltaTime);

  bool IsCached(const std::string& path) const { return m_datas.count(path) > 0; }

  std::vector<ResourcesAgent> m_agents;
  std::deque<ResourcesTask> m_tasks;

 private:
  std::optional<ResourcesTask> GetNextTask();

  std::unordered_map<std::string, std::shared_ptr<engine::Asset>> m_datas;
};
