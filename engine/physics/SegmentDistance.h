#pragma once

#include <glm/vec3.hpp>

namespace engine {

// The shortest distance between the segments a0-a1 and b0-b1 (either may be a point).
float SegmentDistance(const glm::vec3& a0, const glm::vec3& a1, const glm::vec3& b0, const glm::vec3& b1);

}  // namespace engine
