#include "engine/physics/SegmentBoxDistance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

namespace engine {

namespace {

float PointBoxDistanceSquared(const glm::vec3& p, const glm::vec3& half) {
  const glm::vec3 outside = glm::max(glm::abs(p) - half, glm::vec3(0.0f));
  return glm::dot(outside, outside);
}

}  // namespace

float SegmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const OrientedBox& box) {
  const glm::mat3 toLocal = glm::transpose(box.axes);
  const glm::vec3 p = toLocal * (a - box.center);
  const glm::vec3 d = toLocal * (b - a);
  const glm::vec3& half = box.half;
  // The squared distance is convex along the segment, and a quadratic between the points where a
  // coordinate crosses one of the box's face planes: the least of each piece's minimum.
  // Unused slots hold a value past the segment's end, so the whole array sorts with the cuts first.
  std::array<float, 8> cuts;
  cuts.fill(2.0f);
  cuts[0] = 0.0f;
  cuts[1] = 1.0f;
  std::size_t count = 2;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0f) continue;
    for (const float plane : {-half[i], half[i]}) {
      const float t = (plane - p[i]) / d[i];
      if (t > 0.0f && t < 1.0f) cuts[count++] = t;
    }
  }
  std::sort(cuts.begin(), cuts.end());
  float best = std::numeric_limits<float>::max();
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const float t0 = cuts[k], t1 = cuts[k + 1];
    const glm::vec3 mid = p + d * (0.5f * (t0 + t1));
    // On this piece each coordinate beyond a face plane stays beyond it.
    float num = 0.0f, den = 0.0f;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(mid[i]) <= half[i]) continue;
      const float plane = mid[i] > 0.0f ? half[i] : -half[i];
      num += (plane - p[i]) * d[i];
      den += d[i] * d[i];
    }
    const float t = den > 0.0f ? std::clamp(num / den, t0, t1) : t0;
    best = std::min(best, PointBoxDistanceSquared(p + d * t, half));
  }
  return std::sqrt(best);
}

}  // namespace engine
