#pragma once

#include <glm/vec3.hpp>

#include "engine/physics/SphereBoxCast.h"

namespace engine {

// The shortest distance between the segment a-b (or a point, where a == b) and a solid box; 0
// where they meet.
float SegmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const OrientedBox& box);

}  // namespace engine
