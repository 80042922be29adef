#include "riders/DirectionUnit.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The angle between d and forward, signed + when d lies to the left of forward (about +y).
// atan2 of the cross and dot products gives the same angle as the arc cosine of the normalised dot
// product, but exactly at the whole-degree sector edges (45 degrees is 45, not 45.0000025).
double SignedAngle(const glm::vec3& d, const glm::vec3& forward) {
  const glm::dvec3 u(d);
  const glm::dvec3 f(forward);
  if (glm::dot(u, u) * glm::dot(f, f) < 1e-30) return 0.0;
  const double angle = std::atan2(glm::length(glm::cross(u, f)), glm::dot(u, f)) * kDegreesPerRadian;
  const double side = u.z * f.x - u.x * f.z;
  return side >= 0.0 ? angle : -angle;
}

}  // namespace

Direction DirectionUnit::GetDirection(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 difference = b - a;
  const float length = glm::length(difference);
  if (length < 1e-5f) return Direction::None;
  const glm::vec3 n = difference / length;
  constexpr float kAxis = 0.866f;  // cos 30 degrees
  if (n.z >= kAxis) return Direction::Front;
  if (n.z <= -kAxis) return Direction::Back;
  if (n.x >= kAxis) return Direction::Right;
  if (n.x <= -kAxis) return Direction::Left;
  if (n.y >= kAxis) return Direction::Top;
  if (n.y <= -kAxis) return Direction::Bottom;
  return Direction::None;
}

Direction DirectionUnit::GetDirection(const glm::vec3& a, const glm::vec3& b, const glm::vec3& forward,
                                      float frontAngleRange, float backAngleRange, float leftAngleRange,
                                      float rightAngleRange, float height) {
  const float halfHeight = height * 0.5f;
  if (b.y > a.y + halfHeight) return Direction::Top;
  if (b.y + halfHeight < a.y) return Direction::Bottom;

  const double angle = SignedAngle(b - a, forward);
  // The back sector spans the whole range on each side of straight back, the others half of theirs.
  if (angle > 180.0 - backAngleRange || angle < backAngleRange - 180.0) return Direction::Back;
  const double front = frontAngleRange * 0.5;
  if (-front < angle && angle < front) return Direction::Front;
  const double right = rightAngleRange * 0.5;
  if (-90.0 - right < angle && angle < -90.0 + right) return Direction::Right;
  const double left = leftAngleRange * 0.5;
  if (90.0 - left < angle && angle < 90.0 + left) return Direction::Left;
  return Direction::None;
}
