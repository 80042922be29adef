#pragma once

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Pose checks of the scene tests: the engine's approximate vector equality, loosened for chains of
// float products.
inline bool NearPose(const glm::vec3& a, const glm::vec3& b) { return glm::dot(a - b, a - b) < 1e-9f; }
inline glm::quat AroundY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

#define EXPECT_NEAR_VEC(a, b) \
  EXPECT_TRUE(NearPose(a, b)) << #a << " = (" << (a).x << ", " << (a).y << ", " << (a).z << ")"
