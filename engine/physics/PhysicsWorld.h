#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/geometry/Bounds.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsQueryLog.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerTracker.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class GameObject;

// The nearest thing a collider's shape met when swept.
struct SweepHit {
  float distance = 0.0f;  // along the sweep, world units
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the swept shape
  Collider* collider = nullptr;
};

// How many queries the world answered, for benchmarks and tests.
struct PhysicsQueryCounts {
  std::uint64_t rays = 0;
  std::uint64_t sweeps = 0;
  std::uint64_t exactSweepTests = 0;  // a sweep's candidates answered without Bullet's narrow phase
  std::uint64_t regionSweeps = 0;     // sweeps that tested a move region's candidates only
  std::uint64_t overlapTests = 0;
  std::uint64_t exactOverlapTests = 0;  // an overlap test's candidates decided without Bullet's narrow phase
  std::uint64_t sharedWalkOverlapTests = 0;  // overlap tests that took their candidates from a shared walk
  std::uint64_t simulatedSteps = 0;
  std::uint64_t transformsSynced = 0;  // changed transforms the steps brought into the world
};

// One engine's physics: the colliders, rigid bodies and character bodies of its world in a Bullet
// collision world. Per fixed step the engine calls Step (transforms of moved objects to the
// world, the rigid-body simulation when there are dynamic bodies, their poses back to the
// transforms, trigger overlaps of whatever moved) and then DeliverTriggerReports.
class PhysicsWorld {
 public:
  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  static PhysicsWorld& Current();

  LayerCollisionMatrix& Layers() { return m_layers; }
  const LayerCollisionMatrix& Layers() const { return m_layers; }
  glm::vec3 GetGravity() const;
  void SetGravity(const glm::vec3& gravity);

  void Step(float deltaTime);
  // Leave reports, then enter reports, of the last step, ordered by (trigger id, other id); each to
  // the trigger's object first, then to the other collider's object.
  void DeliverTriggerReports();

  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask, RaycastHit& hit,
               QueryTriggerInteraction triggers);

  // Character-body support: the collider's shape centre in world space (synced to its transform
  // first), a sweep of its shape ignoring its own object, triggers and layers it does not collide
  // with, a new pose for it, and the push that takes it out of solid colliders it overlaps at `at`.
  glm::vec3 ShapePosition(Collider& collider);
  bool Sweep(Collider& collider, const glm::vec3& from, const glm::vec3& to, SweepHit& hit);
  // The same sweep answered by Bullet's convexSweepTest alone: what tests hold Sweep's exact casts to.
  bool SweepWithBullet(Collider& collider, const glm::vec3& from, const glm::vec3& to, SweepHit& hit);
  void MoveCollider(Collider& collider, const glm::vec3& shapePosition);
  // The trigger pairs a standalone collider is in, found as the last step's overlap tests find
  // them, or by Bullet's contactTest alone: what tests hold the exact overlap tests to.
  void TriggerPairs(Collider& collider, std::vector<TriggerTracker::Pair>& pairs, bool exactTests);
  // A body's move sweeps it a few times close to where it starts: the solid colliders within
  // `reach` of its shape's box are gathered once, and its sweeps that stay inside that region test
  // only them, with the same answers. Ended by EndMoveRegion, a step, a move of a collider or any
  // change to what the world holds.
  void BeginMoveRegion(Collider& collider, float reach);
  void EndMoveRegion();
  bool FindPenetration(Collider& collider, const glm::vec3& at, glm::vec3& push);
  // A ray on a body's behalf: solid colliders on layers its own collides with, its object ignored.
  bool RaycastFrom(Collider& collider, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   RaycastHit& hit);

  // Called by the components.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void RebuildCollider(Collider& collider);
  Bounds ColliderBounds(const Collider& collider) const;
  void AddRigidbody(Rigidbody& body);
  void RemoveRigidbody(Rigidbody& body);
  void RebuildRigidbody(Rigidbody& body);
  glm::vec3 BodyVelocity(const Rigidbody& body) const;
  void SetBodyVelocity(Rigidbody& body, const glm::vec3& velocity);
  glm::vec3 BodyAngularVelocity(const Rigidbody& body) const;
  void SetBodyAngularVelocity(Rigidbody& body, const glm::vec3& velocity);
  void AddBodyForce(Rigidbody& body, const glm::vec3& force, ForceMode mode);
  bool IsBodySleeping(const Rigidbody& body) const;
  void WakeBody(Rigidbody& body);

  std::size_t ColliderCount() const;
  std::size_t RigidbodyCount() const;
  const PhysicsQueryCounts& QueryCounts() const;
  const TriggerTracker& Triggers() const { return m_triggers; }
  // Benchmarks: every Bullet call of the steps goes into `log` (null: none, the default).
  void SetQueryLog(PhysicsQueryLog* log);

 private:
  friend class BulletQueryReplay;
  struct Impl;
  btDiscreteDynamicsWorld& NativeWorld();
  bool SweepShape(Collider& collider, const glm::vec3& from, const glm::vec3& to, SweepHit& hit, bool exactCasts);
  bool CastRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::uint32_t layerMask,
               bool hitTriggers, const GameObject* ignoreObject, RaycastHit& hit);

  LayerCollisionMatrix m_layers;
  TriggerTracker m_triggers;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
