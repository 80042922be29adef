#include "engine/geometry/MeshShape.h"

#include <map>
#include <mutex>
#include <tuple>

#include "engine/geometry/ProceduralMesh.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

std::shared_ptr<const Mesh> MeshShape::Build() const {
  if (IsEmpty()) return nullptr;
  // Equal shapes share one mesh while any renderer holds it: the drawer draws all users of a
  // mesh in one instanced call, and a street of identical boxes costs one.
  using Key = std::tuple<std::string, float, float, float, std::int32_t>;
  static std::mutex mutex;
  static std::map<Key, std::weak_ptr<const Mesh>> built;
  const Key key{m_shape, m_size.x, m_size.y, m_size.z, m_segments};
  std::lock_guard lock(mutex);
  auto& slot = built[key];
  if (auto mesh = slot.lock()) return mesh;
  std::shared_ptr<const Mesh> mesh = ProceduralMesh::ByName(m_shape, m_size, m_segments);
  if (!mesh) {
    built.erase(key);
    return nullptr;
  }
  slot = mesh;
  // Now and then, drop the entries of meshes nobody holds any more.
  if (built.size() % 256 == 0) std::erase_if(built, [](const auto& entry) { return entry.second.expired(); });
  return mesh;
}

void MeshShape::Describe(FieldVisitor& v) {
  v("m_shape", m_shape);
  v("m_size", m_size);
  v("m_segments", m_segments);
}

}  // namespace engine
