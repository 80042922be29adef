/*
 * Forwards each call to the physics world that is current at that moment, keeping no state of its
 * own.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      RaycastHit& hit, QueryTriggerInteraction triggers) {
  return PhysicsWorld::Current().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

// For callers that need only a yes or no: the hit is dropped, and triggers are ignored by default.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, layerMask, hit);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // The table stores which pairs collide, hence the negation. Layer numbers wrap at 32, so 33
  // addresses layer 1.
  PhysicsWorld::Current().Layers().SetCollides(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  return !PhysicsWorld::Current().Layers().Collides(layerA, layerB);
}

glm::vec3 Physics::Gravity() { return PhysicsWorld::Current().GetGravity(); }
void Physics::SetGravity(const glm::vec3& gravity) { PhysicsWorld::Current().SetGravity(gravity); }

}  // namespace engine
