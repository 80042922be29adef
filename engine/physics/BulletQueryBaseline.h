#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The floor our physics is measured against: boxes, trigger boxes and capsules in a bare Bullet
// world with no components, stepped with exactly the queries a character body makes driving on
// flat ground (a sweep up by the step offset, one sideways, one down onto the ground, one trigger
// overlap test) plus one ground ray per capsule, and nothing else. For benchmarks only.
class BulletQueryBaseline {
 public:
  struct Box {
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    bool trigger = false;
    int layer = 0;
  };
  struct Capsule {
    glm::vec3 feet{0.0f};
    float radius = 0.5f;
    float height = 2.0f;  // caps included
    int layer = 0;
  };
  struct Settings {
    float skinWidth = 0.08f;
    float stepOffset = 0.3f;
    float rayLength = 2.0f;
    int groundLayerMask = ~0;
  };

  BulletQueryBaseline(const std::vector<Box>& boxes, const std::vector<Capsule>& capsules, Settings settings);
  BulletQueryBaseline(const BulletQueryBaseline&) = delete;
  BulletQueryBaseline& operator=(const BulletQueryBaseline&) = delete;
  ~BulletQueryBaseline();

  // Every capsule drives by `motion` (level) and probes the ground.
  void Step(const glm::vec3& motion);
  glm::vec3 Feet(std::size_t capsule) const;
  // Trigger boxes overlapping capsules after the last step, summed over the capsules.
  std::size_t TriggerOverlaps() const;
  const PhysicsQueryCounts& QueryCounts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
