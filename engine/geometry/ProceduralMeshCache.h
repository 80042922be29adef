#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include <glm/vec3.hpp>

#include "engine/geometry/Mesh.h"

namespace engine {

// The procedural meshes in use, one per shape, size and segment count: every renderer and
// collider built from the same parameters shares one immutable mesh, so cloning a track piece
// builds no geometry and the drawer sees one mesh to instance. Entries are held weakly: a mesh
// goes when its last user does. Safe from any thread (templates load in the background).
class ProceduralMeshCache {
 public:
  // As ProceduralMesh::ByName; nullptr for an unknown shape name.
  static std::shared_ptr<const Mesh> Get(std::string_view shape, const glm::vec3& size, int segments);
  // Meshes still alive in the cache.
  static std::size_t LiveCount();

 private:
  // Sizes by their bits, so that 0.0 and -0.0 or NaN payloads never alias another mesh.
  using Key = std::tuple<std::string, std::uint32_t, std::uint32_t, std::uint32_t, int>;

  static ProceduralMeshCache& Instance();
  void Prune();

  std::mutex m_mutex;
  std::map<Key, std::weak_ptr<const Mesh>> m_meshes;
  std::size_t m_pruneAt = 64;
};

}  // namespace engine
