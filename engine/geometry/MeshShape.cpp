/*
 * Passes the described shape, size and segment count to the shared mesh cache; an empty name
 * returns before the lookup.
 */
#include "engine/geometry/MeshShape.h"

#include "engine/geometry/ProceduralMeshCache.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

std::shared_ptr<const Mesh> MeshShape::Build() const {
  if (IsEmpty()) return nullptr;
  return ProceduralMeshCache::Get(m_shape, m_size, m_segments);
}

void MeshShape::Describe(FieldVisitor& v) {
  v("m_shape", m_shape);
  v("m_size", m_size);
  v("m_segments", m_segments);
}

}  // namespace engine
