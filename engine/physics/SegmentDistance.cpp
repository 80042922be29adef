#include "engine/physics/SegmentDistance.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {
namespace {

float PointSegmentDistanceSquared(const glm::vec3& point, const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 along = to - from;
  const float length2 = glm::dot(along, along);
  const float t = length2 > 0.0f ? std::clamp(glm::dot(point - from, along) / length2, 0.0f, 1.0f) : 0.0f;
  const glm::vec3 off = point - (from + along * t);
  return glm::dot(off, off);
}

}  // namespace

float SegmentDistance(const glm::vec3& a0, const glm::vec3& a1, const glm::vec3& b0, const glm::vec3& b1) {
  // The squared distance is a convex quadratic over the two segments' parameters: its least value
  // is where it is stationary inside, or on the border, where one segment's end is nearest the
  // other segment. Taking the least of those stays exact when the segments are (nearly) parallel.
  float best = std::min({PointSegmentDistanceSquared(a0, b0, b1), PointSegmentDistanceSquared(a1, b0, b1),
                         PointSegmentDistanceSquared(b0, a0, a1), PointSegmentDistanceSquared(b1, a0, a1)});
  const glm::vec3 da = a1 - a0;
  const glm::vec3 db = b1 - b0;
  const glm::vec3 r = a0 - b0;
  const float a = glm::dot(da, da);
  const float e = glm::dot(db, db);
  const float b = glm::dot(da, db);
  const float denominator = a * e - b * b;
  if (denominator > 1e-6f * a * e) {
    const float c = glm::dot(da, r);
    const float f = glm::dot(db, r);
    const float s = (b * f - c * e) / denominator;
    const float t = (a * f - b * c) / denominator;
    if (s > 0.0f && s < 1.0f && t > 0.0f && t < 1.0f) {
      const glm::vec3 off = (a0 + da * s) - (b0 + db * t);
      best = std::min(best, glm::dot(off, off));
    }
  }
  return std::sqrt(best);
}

}  // namespace engine
