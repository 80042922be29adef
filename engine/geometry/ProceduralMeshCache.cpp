#include "engine/geometry/ProceduralMeshCache.h"

#include <bit>
#include <algorithm>

#include "engine/geometry/ProceduralMesh.h"

namespace engine {

ProceduralMeshCache& ProceduralMeshCache::Instance() {
  static ProceduralMeshCache cache;
  return cache;
}

std::shared_ptr<const Mesh> ProceduralMeshCache::Get(std::string_view shape, const glm::vec3& size, int segments) {
  ProceduralMeshCache& cache = Instance();
  Key key{std::string(shape), std::bit_cast<std::uint32_t>(size.x), std::bit_cast<std::uint32_t>(size.y),
          std::bit_cast<std::uint32_t>(size.z), segments};
  std::lock_guard lock(cache.m_mutex);
  auto found = cache.m_meshes.find(key);
  if (found != cache.m_meshes.end())
    if (auto mesh = found->second.lock()) return mesh;
  std::shared_ptr<const Mesh> mesh = ProceduralMesh::ByName(shape, size, segments);
  if (!mesh) return nullptr;
  if (found != cache.m_meshes.end()) found->second = mesh;
  else cache.m_meshes.emplace(std::move(key), mesh);
  if (cache.m_meshes.size() >= cache.m_pruneAt) cache.Prune();
  return mesh;
}

std::size_t ProceduralMeshCache::LiveCount() {
  ProceduralMeshCache& cache = Instance();
  std::lock_guard lock(cache.m_mutex);
  std::size_t live = 0;
  for (const auto& [key, mesh] : cache.m_meshes) live += mesh.expired() ? 0 : 1;
  return live;
}

// Drops the expired entries; the next prune waits until the map has doubled, so pruning costs
// O(1) per insertion however many shapes come and go.
void ProceduralMeshCache::Prune() {
  std::erase_if(m_meshes, [](const auto& entry) { return entry.second.expired(); });
  m_pruneAt = std::max<std::size_t>(64, 2 * m_meshes.size());
}

}  // namespace engine
