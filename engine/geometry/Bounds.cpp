#include "engine/geometry/Bounds.h"

#include <cmath>

#include <glm/common.hpp>
#include <glm/vec4.hpp>

namespace engine {

void Bounds::Encapsulate(const glm::vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

Bounds Bounds::Transformed(const glm::mat4& matrix) const {
  // Center and extents: the new extents are |M| applied to the old ones, exact for boxes.
  const glm::vec3 center = glm::vec3(matrix * glm::vec4(Center(), 1.0f));
  const glm::vec3 extents = Extents();
  glm::vec3 out(0.0f);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[row] += std::abs(matrix[col][row]) * extents[col];
  return Bounds{center - out, center + out};
}

}  // namespace engine
