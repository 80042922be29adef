#pragma once

#include <glm/vec3.hpp>

#include "riders/Direction.h"

// Tells on which side of the position `a` the position `b` lies. Angles in degrees.
class DirectionUnit {
 public:
  // By the main axis that b - a points along (within 30 degrees); None otherwise or when b == a.
  static Direction GetDirection(const glm::vec3& a, const glm::vec3& b);
  // By height first (more than height / 2 above or below), then by the signed angle of b - a from
  // `forward` (+ to the left of it): Back within backAngleRange of straight back, then Front,
  // Right and Left within half their ranges of ahead, -90 and +90. Sector edges belong to no
  // sector, and an earlier sector wins where they overlap.
  static Direction GetDirection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& forward,
                                float frontAngleRange, float backAngleRange, float leftAngleRange,
                                float rightAngleRange, float height);
};
