#pragma once

#include <glm/vec3.hpp>

namespace engine {

class Collider;

// The nearest surface a ray met. The collider pointer is valid for the frame it was returned in.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin side of the surface
  float distance = 0.0f;   // from the ray's origin along its (normalised) direction
  Collider* collider = nullptr;
};

}  // namespace engine
