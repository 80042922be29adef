#pragma once

#include <cstdint>
#include <memory>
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
  // Set when these triangles are `scaledFrom`'s stretched along the local axes by `scale` (all
  // positive): a drawer may draw that one mesh for every size, in one instanced call.
  std::shared_ptr<const Mesh> scaledFrom;
  glm::vec3 scale{1.0f};
  // The same shape with fewer segments, for where it looks small: below a bounding radius of
  // `coarserBelowPixels` on screen the two outlines differ by less than a pixel.
  std::shared_ptr<const Mesh> coarser;
  float coarserBelowPixels = 0.0f;
  // For a box, the faces a camera can see from each region around it, by the camera's place along
  // each local axis (0 below the box's span, 1 within, 2 above; x + 3y + 9z): a drawer draws half
  // the triangles or fewer. Empty for other shapes.
  std::vector<std::shared_ptr<const Mesh>> facing;

  std::size_t TriangleCount() const { return indices.size() / 3; }
  // The box around every position (zero at the origin for an empty mesh).
  Bounds LocalBounds() const;
};

}  // namespace engine
