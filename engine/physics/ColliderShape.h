#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/geometry/Mesh.h"

namespace engine {

// What a collider asks the physics world to build, in its object's local space (before scale).
struct ColliderShape {
  enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };

  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};
  glm::vec3 size{1.0f};   // box: full size
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule, caps included
  int direction = 1;      // capsule axis: 0 = x, 1 = y, 2 = z
  std::shared_ptr<const Mesh> mesh;  // mesh: static triangles
  bool upright = false;   // keeps world axes whatever the object's rotation (character bodies)
};

}  // namespace engine
