/*
 * Grows a box from the first vertex, so the origin is not pulled in.
 */
#include "engine/geometry/Mesh.h"

namespace engine {

Bounds Mesh::LocalBounds() const {
  if (positions.empty()) return Bounds{};
  Bounds bounds{positions.front(), positions.front()};
  for (const glm::vec3& p : positions) bounds.Encapsulate(p);
  return bounds;
}

}  // namespace engine
