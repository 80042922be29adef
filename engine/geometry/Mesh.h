#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/geometry/Bounds.h"

namespace engine {

// Triangles in an object's local space: positions, one normal per vertex, three indices per
// triangle wound counter-clockwise seen from outside.
struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<std::uint32_t> indices;

  std::size_t TriangleCount() const { return indices.size() / 3; }
  // The box around every position (zero at the origin for an empty mesh).
  Bounds LocalBounds() const;
};

}  // namespace engine
