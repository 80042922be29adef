#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>

namespace engine {

// A box in any orientation: its centre, its axes (the matrix's columns) and half its size along them.
struct OrientedBox {
  glm::vec3 center{0.0f};
  glm::mat3 axes{1.0f};
  glm::vec3 half{0.5f};
};

// Where a sphere moving along a line first touches a box.
struct SphereBoxContact {
  float distance = 0.0f;       // how far the sphere's centre moved; 0 when it starts touching
  glm::vec3 boxPoint{0.0f};    // the box's point nearest the sphere's centre there
  glm::vec3 normal{0.0f};      // unit, from the box toward the sphere
};

// A sphere of `radius` whose centre moves from `start` along the unit `direction` by up to
// `maxDistance`, against a solid box: a ray against the box grown by the radius (its faces pushed
// out, its edges become cylinders and its corners spheres). False when it misses.
bool CastSphereAtBox(const glm::vec3& start, const glm::vec3& direction, float maxDistance, float radius,
                     const OrientedBox& box, SphereBoxContact& contact);

// Whether a capsule (the segment a-b grown by `radius`) moving by `motion` stays farther than
// `radius` from a solid box all the way because it stays beyond one of the box's face planes.
// False says nothing: the capsule may still pass the box by.
bool CapsuleClearsBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& motion, float radius,
                      const OrientedBox& box);

}  // namespace engine
