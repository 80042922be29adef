#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/Resources.h"
#include "framework/AgentPool.h"
#include "framework/ResourcesAgent.h"
#include "framework/ResourcesTask.h"

// Assets by resource path, loaded at once or in the background by a pool of agents fed from a
// queue, and cached by kind and path for the manager's life (entries leave only through Unload):
// a path loaded as one kind (a template read as text) is another entry than the same path as
// another kind.
class ResourcesManager final : public AgentPool<ResourcesAgent, ResourcesTask> {
 public:
  // The cached T at `path`, loading it first if the cache has nothing live there; an empty
  // result is cached too, and the next call tries again.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    std::shared_ptr<engine::Asset>& entry = m_datas[std::string(path)][&T::StaticAssetType()];
    if (!entry) entry = engine::Resources::Load<T>(path);
    return std::static_pointer_cast<T>(entry);
  }
  // Queues the tasks in order. Tasks for a kind and path already cached finish without an agent
  // when they are handed out.
  void LoadAsync(std::vector<ResourcesTask> tasks);
  // Removes the paths, every kind at them, from the cache; absent paths are no error.
  void Unload(const std::vector<std::string>& paths);
  // Asks the engine to release the assets nothing holds any more (the cache holds its own).
  void UnloadUnusedAssets();

  // Whether anything, of any kind, is cached at `path`.
  bool IsCached(const std::string& path) const { return m_datas.count(path) > 0; }
  bool IsCached(const std::string& path, const engine::AssetType& type) const;

  using AgentPool::m_tasks;

 private:
  // What an agent loaded is cached, an empty result too.
  void OnTaskComplete(const ResourcesTask& task) override;
  bool FinishWithoutAgent(ResourcesTask& task) override;

  // Path, then kind: Unload drops a path whatever kinds it was loaded as.
  std::unordered_map<std::string, std::map<const engine::AssetType*, std::shared_ptr<engine::Asset>>> m_datas;
};
