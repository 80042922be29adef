#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/geometry/Mesh.h"

namespace engine {

class FieldVisitor;

// A designer's choice of procedural mesh: {"m_shape": "Wedge", "m_size": [2, 0.5, 3]}. The shape
// names and how the size is read are those of ProceduralMesh::ByName; an empty shape means no mesh.
struct MeshShape {
  std::string m_shape;
  glm::vec3 m_size{1.0f};
  std::int32_t m_segments = 16;

  bool IsEmpty() const { return m_shape.empty(); }
  // nullptr when empty or for an unknown shape name. Equal shapes get the same mesh while one is in use.
  std::shared_ptr<const Mesh> Build() const;
  void Describe(FieldVisitor& v);
};

}  // namespace engine
