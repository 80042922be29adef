#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/geometry/MeshShape.h"
#include "engine/physics/Collider.h"

namespace engine {

// Static triangles: a mesh set in code, else the designer's procedural m_mesh, else the mesh of a
// MeshSource (a MeshRenderer) on the same object. Meant for level geometry; on a moving body it
// collides only with convex shapes.
class MeshCollider : public Collider {
 public:
  void SetMesh(std::shared_ptr<const Mesh> mesh);
  // Triangles from a vertex list: three indices per triangle.
  void SetTriangles(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
  std::shared_ptr<const Mesh> GetMesh() const;

  ColliderShape GetShape() const override;
  void Describe(FieldVisitor& v) override;

 private:
  MeshShape m_mesh;
  std::shared_ptr<const Mesh> m_setMesh;
  mutable std::shared_ptr<const Mesh> m_builtMesh;
};

}  // namespace engine
