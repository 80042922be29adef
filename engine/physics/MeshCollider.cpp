/*
 * Resolves which mesh the collider uses each time GetMesh is called, and GetShape passes the
 * result on, null included when no source has one.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/geometry/MeshSource.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
  // A null mesh clears the override, so GetMesh falls back to the next source.
  m_setMesh = std::move(mesh);
  ShapeChanged();
}

void MeshCollider::SetTriangles(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = std::move(vertices);
  mesh->indices = std::move(indices);
  // Going through SetMesh gives the triangles top priority and triggers the rebuild.
  SetMesh(std::move(mesh));
}

std::shared_ptr<const Mesh> MeshCollider::GetMesh() const {
  if (m_setMesh) return m_setMesh;
  if (!m_mesh.IsEmpty()) {
    // Built on first need and kept, so later calls share one mesh.
    if (!m_builtMesh) m_builtMesh = m_mesh.Build();
    return m_builtMesh;
  }
  if (const MeshSource* source = GetComponent<MeshSource>()) return source->GetMesh();
  return nullptr;
}

ColliderShape MeshCollider::GetShape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Mesh;
  shape.mesh = GetMesh();
  return shape;
}

void MeshCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("m_mesh", m_mesh);
}

}  // namespace engine
