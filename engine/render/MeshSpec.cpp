/*
 * Builds a mesh from a shape name, size and segment count, giving nullptr for an empty spec, and
 * describes those three values as fields.
 */
#include "engine/render/MeshSpec.h"

#include "engine/render/ProceduralMesh.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

std::shared_ptr<const Mesh> MeshSpec::Build() const {
  if (IsEmpty()) return nullptr;
  return ProceduralMesh::ByName(m_shape, m_size, m_segments);
}

void MeshSpec::Describe(FieldVisitor& v) {
  v("m_shape", m_shape);
  v("m_size", m_size);
  v("m_segments", m_segments);
}

}  // namespace engine
