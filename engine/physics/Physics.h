#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/RaycastHit.h"

namespace engine {

// Whether a query meets trigger volumes.
enum class QueryTriggerInteraction : std::uint8_t { Ignore, Collide };

// The current engine's physics world, for game code: ray casts, the layer table, gravity.
class Physics {
 public:
  static constexpr int kIgnoreRaycastLayer = 2;
  static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
  static constexpr int kAllLayers = ~0;
  static constexpr float kMaxRayDistance = 1.0e5f;  // longer rays are cut to this

  // The nearest collider on a layer in `layerMask` along the ray, within `maxDistance` (world
  // units; `direction` need not be unit length). Triggers only with QueryTriggerInteraction::Collide.
  // A ray that starts inside a collider does not hit that collider.
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      int layerMask = kDefaultRaycastLayers);

  // The layer collision table (all pairs collide until told otherwise).
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  static glm::vec3 Gravity();
  static void SetGravity(const glm::vec3& gravity);
};

}  // namespace engine
