#include "engine/physics/SphereBoxCast.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace engine {
namespace {

// The entry of a ray whose origin lies outside the circle, or infinity.
float EnterCircle(float ox, float oy, float dx, float dy, float radius) {
  const float a = dx * dx + dy * dy;
  if (!(a > 1e-12f)) return std::numeric_limits<float>::infinity();
  const float b = ox * dx + oy * dy;
  const float c = ox * ox + oy * oy - radius * radius;
  const float h = b * b - a * c;
  if (h < 0.0f || b > 0.0f) return std::numeric_limits<float>::infinity();
  return (-b - std::sqrt(h)) / a;
}

float EnterSphere(const glm::vec3& offset, const glm::vec3& direction, float radius) {
  const float b = glm::dot(offset, direction);
  const float c = glm::dot(offset, offset) - radius * radius;
  const float h = b * b - c;
  if (h < 0.0f || b > 0.0f) return std::numeric_limits<float>::infinity();
  return -b - std::sqrt(h);
}

// The first of the grown box's edge cylinders and corner spheres that a ray meets, in the box's
// frame, from an origin outside the grown box; infinity when it meets none. The faces are the
// caller's: a ray whose entry into the grown box's bounds lies beside a face has met that face.
float EnterRoundedParts(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& half, float radius) {
  float nearest = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const int k = (axis + 1) % 3;
    const int l = (axis + 2) % 3;
    for (int corner = 0; corner < 4; ++corner) {
      const float ek = (corner & 1) ? half[k] : -half[k];
      const float el = (corner & 2) ? half[l] : -half[l];
      const float t = EnterCircle(origin[k] - ek, origin[l] - el, direction[k], direction[l], radius);
      if (t < nearest && std::abs(origin[axis] + t * direction[axis]) <= half[axis]) nearest = t;
    }
  }
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 at((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                       (corner & 4) ? half.z : -half.z);
    nearest = std::min(nearest, EnterSphere(origin - at, direction, radius));
  }
  return nearest;
}

}  // namespace

bool CastSphereAtBox(const glm::vec3& start, const glm::vec3& direction, float maxDistance, float radius,
                     const OrientedBox& box, SphereBoxContact& contact) {
  const glm::mat3 toBox = glm::transpose(box.axes);
  const glm::vec3 origin = toBox * (start - box.center);
  const glm::vec3 along = toBox * direction;
  const glm::vec3& half = box.half;

  // Starting within the radius of the box: touching from the start.
  const glm::vec3 nearestAtStart = glm::clamp(origin, -half, half);
  const glm::vec3 outward = origin - nearestAtStart;
  const float gap = glm::length(outward);
  if (gap <= radius) {
    glm::vec3 normal(0.0f);
    if (gap > 1e-6f) {
      normal = outward / gap;
    } else {
      // Inside the box itself: out through the nearest face.
      const glm::vec3 depth = half - glm::abs(origin);
      const int axis = depth.x <= depth.y && depth.x <= depth.z ? 0 : (depth.y <= depth.z ? 1 : 2);
      normal[axis] = origin[axis] < 0.0f ? -1.0f : 1.0f;
    }
    contact.distance = 0.0f;
    contact.boxPoint = box.center + box.axes * nearestAtStart;
    contact.normal = box.axes * normal;
    return true;
  }

  // The bounds of the grown box: a miss there is a miss.
  const glm::vec3 bound = half + glm::vec3(radius);
  float enter = 0.0f;
  float leave = maxDistance;
  int enterAxis = -1;
  for (int axis = 0; axis < 3; ++axis) {
    if (std::abs(along[axis]) < 1e-12f) {
      if (std::abs(origin[axis]) > bound[axis]) return false;
      continue;
    }
    const float inverse = 1.0f / along[axis];
    float t0 = (-bound[axis] - origin[axis]) * inverse;
    float t1 = (bound[axis] - origin[axis]) * inverse;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      enterAxis = axis;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }

  glm::vec3 at = origin + enter * along;
  int outside = 0;
  for (int axis = 0; axis < 3; ++axis) outside += std::abs(at[axis]) > half[axis] ? 1 : 0;
  float distance = enter;
  glm::vec3 normal(0.0f);
  if (outside <= 1 && enterAxis >= 0) {
    // Beside a face: the grown box's face is where its bounds are.
    normal[enterAxis] = at[enterAxis] < 0.0f ? -1.0f : 1.0f;
  } else {
    // Near an edge or a corner: measured from the entry into the bounds, close to the box.
    const float further = EnterRoundedParts(at, along, half, radius);
    distance = enter + further;
    if (!(distance <= maxDistance)) return false;
    at = origin + distance * along;
    const glm::vec3 off = at - glm::clamp(at, -half, half);
    const float length = glm::length(off);
    if (!(length > 1e-6f)) return false;
    normal = off / length;
  }
  const glm::vec3 centre = origin + distance * along;
  contact.distance = distance;
  contact.normal = box.axes * normal;
  contact.boxPoint = box.center + box.axes * glm::clamp(centre - radius * normal, -half, half);
  return true;
}

bool CapsuleClearsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& motion, float radius,
                      const OrientedBox& box) {
  const glm::vec3 ca = a - box.center;
  const glm::vec3 cb = b - box.center;
  for (int axis = 0; axis < 3; ++axis) {
    const glm::vec3 normal = box.axes[axis];
    const float na = glm::dot(ca, normal);
    const float nb = glm::dot(cb, normal);
    const float along = glm::dot(motion, normal);
    for (const float side : {1.0f, -1.0f}) {
      // The segment's nearest end, beyond this face, at the start and at the end of the move: the
      // distance changes linearly in between.
      const float start = std::min(side * na, side * nb) - box.half[axis] - radius;
      if (start > 0.0f && start + side * along > 0.0f) return true;
    }
  }
  return false;
}

}  // namespace engine
