#pragma once

#include <cstdint>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/geometry/Bounds.h"

namespace engine {

struct Mesh;

// What a scene drawer last worked out for one mesh renderer, kept on the renderer so a frame
// finds it without a lookup: the GPU copy of its mesh, its world matrix and box for the
// transform version they were made from, and its poses at the last two fixed steps that moved
// it. A renderer that has not moved costs the drawer one box test a frame. Valid only for the
// drawer whose id it carries; a clone starts with none.
struct DrawRecord {
  std::uint64_t drawer = 0;        // the drawer's id; 0 for none
  std::weak_ptr<const Mesh> mesh;  // the mesh `gpuMesh` was made from, compared by owner
  const void* gpuMesh = nullptr;   // the drawer's upload of it, or of the mesh it is scaled from
  glm::vec3 meshScale{1.0f};       // from the uploaded mesh to this one, folded into `model`
  std::uint64_t boxVersion = 0;    // the transform version of `model` and `box`; 0 for none
  glm::mat4 model{1.0f};            // the world matrix with `meshScale` folded in
  Bounds box;
  bool posed = false;
  std::uint64_t poseVersion = 0;   // the transform version when the pose was recorded
  std::int64_t poseStep = -1;      // the fixed step that last moved it
  glm::vec3 previousPosition{0.0f};
  glm::quat previousRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
