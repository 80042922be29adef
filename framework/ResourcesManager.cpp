/*
 * Fills a cache from background loads and serves later tasks from it. OnTaskComplete stores what a
 * finished task carries, and FinishWithoutAgent answers a task from the cache with its callbacks
 * in the order of a real load: begin, progress, complete.
 */
#include "framework/ResourcesManager.h"

#include <utility>

void ResourcesManager::LoadAsync(std::vector<ResourcesTask> tasks) {
  for (auto& task : tasks) m_tasks.push_back(std::move(task));
}

void ResourcesManager::Unload(const std::vector<std::string>& paths) {
  for (const auto& path : paths) m_datas.erase(path);
}

bool ResourcesManager::IsCached(const std::string& path, const engine::AssetType& type) const {
  const auto found = m_datas.find(path);
  // Kinds are compared by address, and an entry with an empty result counts as cached here.
  return found != m_datas.end() && found->second.count(&type) > 0;
}

void ResourcesManager::UnloadUnusedAssets() { engine::Resources::UnloadUnusedAssets(); }

void ResourcesManager::OnTaskComplete(const ResourcesTask& task) { m_datas[task.path][task.assetType] = task.asset; }

bool ResourcesManager::FinishWithoutAgent(ResourcesTask& task) {
  const auto path = m_datas.find(task.path);
  if (path == m_datas.end()) return false;
  const auto cached = path->second.find(task.assetType);
  // An empty result counts as a miss, so the asset is requested again.
  if (cached == path->second.end() || !cached->second) return false;
  // Already cached as this kind: finish on the spot.
  task.asset = cached->second;
  if (task.onBegin) task.onBegin(task.path);
  if (task.onProgress) task.onProgress(task.path, 1.0f);
  if (task.onComplete) task.onComplete(task.path, task.asset);
  return true;
}
