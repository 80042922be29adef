/*
 * Records the queries a PhysicsWorld makes and runs them again directly on its Bullet world, to
 * time them without the code around them. The constructor attaches the log; call Begin, let the
 * world step, then call Replay. Query results are thrown away, and moved objects are put back
 * afterwards, so a replay leaves their poses as it found them.
 */
#include "engine/physics/BulletQueryReplay.h"

#include <algorithm>
#include <chrono>

#include <btBulletDynamicsCommon.h>

namespace engine {
namespace {

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
// Bullet's constructor takes w last, while glm's takes it first, so the parts are passed by name.
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }

bool IsTrigger(const btCollisionObject* object) {
  return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// What a bare Bullet program would write: the nearest solid hit, its own object left out.
struct NearestSolid final : btCollisionWorld::ClosestConvexResultCallback {
  explicit NearestSolid(const btCollisionObject* self)
      : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), self(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != self && !IsTrigger(object) && ClosestConvexResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self;
};

struct NearestRay final : btCollisionWorld::ClosestRayResultCallback {
  NearestRay(const btVector3& from, const btVector3& to, bool triggers)
      : ClosestRayResultCallback(from, to), triggers(triggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The triggers flag decides whether rays can hit triggers; the base call still applies the
    // filter mask.
    return (triggers || !IsTrigger(object)) && ClosestRayResultCallback::needsCollision(proxy);
  }
  bool triggers;
};

// Overlaps of one object with the others, solid against trigger; the deepest is kept.
struct Overlaps final : btCollisionWorld::ContactResultCallback {
  Overlaps(const btCollisionObject* self, bool wantTriggers) : self(self), wantTriggers(wantTriggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The self check matters when a separate probe stands in for the object: contactTest leaves
    // out the probe, not the object.
    return object != self && IsTrigger(object) == wantTriggers && ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Bullet reports penetration as a negative distance, so -0.05 becomes a depth of 0.05. Points
    // that do not overlap never raise the starting 0.
    deepest = std::max(deepest, -point.getDistance());
    ++contacts;
    return 0;
  }
  const btCollisionObject* self;
  bool wantTriggers;
  btScalar deepest = 0;
  int contacts = 0;
};

}  // namespace

struct BulletQueryReplay::SavedPose {
  btCollisionObject* object = nullptr;
  btTransform pose;
};

BulletQueryReplay::BulletQueryReplay(PhysicsWorld& world) : m_world(world) {
  // Room set aside early, so that the first 4096 entries cause no reallocation while a step is
  // being recorded.
  m_log.entries.reserve(4096);
  m_saved.reserve(1024);
  m_world.SetQueryLog(&m_log);
}

// Detaches the log before it is destroyed, so the world does not write to it afterwards. The world
// must still exist at this point.
BulletQueryReplay::~BulletQueryReplay() { m_world.SetQueryLog(nullptr); }

void BulletQueryReplay::Begin() { m_log.Clear(); }

std::optional<double> BulletQueryReplay::Replay() {
  // Entries hold plain pointers to objects and shapes, so a log marked as changed in structure is
  // not replayed.
  if (m_log.structureChanged) return std::nullopt;
  btDiscreteDynamicsWorld& world = m_world.NativeWorld();
  using Kind = PhysicsQueryLog::Kind;
  // The moves pose objects where they were during the step; their present poses come back after.
  m_saved.clear();
  for (const PhysicsQueryLog::Entry& entry : m_log.entries)
    if (entry.kind == Kind::Move) {
      auto* object = static_cast<btCollisionObject*>(const_cast<void*>(entry.object));
      // All poses are saved before any move is replayed. An object that moved twice is therefore
      // saved twice with the same pose, and restoring it twice does no harm.
      m_saved.push_back({object, object->getWorldTransform()});
    }

  const auto started = std::chrono::steady_clock::now();
  // Entries run in recorded order, so each query sees the poses left by the moves before it.
  for (const PhysicsQueryLog::Entry& entry : m_log.entries) {
    const auto* object = static_cast<const btCollisionObject*>(entry.object);
    switch (entry.kind) {
      case Kind::Ray: {
        NearestRay ray(ToBt(entry.from), ToBt(entry.to), entry.trigger);
        ray.m_collisionFilterMask = static_cast<int>(entry.mask);
        ++m_counts.rays;
        world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        break;
      }
      case Kind::Sweep: {
        NearestSolid sweep(object);
        // The filter comes from the object's broadphase handle, so the object must still be in the
        // world.
        sweep.m_collisionFilterGroup = object->getBroadphaseHandle()->m_collisionFilterGroup;
        sweep.m_collisionFilterMask = object->getBroadphaseHandle()->m_collisionFilterMask;
        const btQuaternion rotation = ToBt(entry.rotation);
        ++m_counts.sweeps;
        world.convexSweepTest(static_cast<const btConvexShape*>(entry.shape), btTransform(rotation, ToBt(entry.from)),
                              btTransform(rotation, ToBt(entry.to)), sweep);
        break;
      }
      case Kind::Penetration: {
        // A temporary object carries the recorded shape and pose, leaving the real one where it
        // is. It is not in the world and has no broadphase handle, so the filter is taken from the
        // real object.
        btCollisionObject probe;
        probe.setCollisionShape(const_cast<btCollisionShape*>(static_cast<const btCollisionShape*>(entry.shape)));
        probe.setWorldTransform(btTransform(ToBt(entry.rotation), ToBt(entry.from)));
        Overlaps overlaps(object, false);
        overlaps.m_collisionFilterGroup = object->getBroadphaseHandle()->m_collisionFilterGroup;
        overlaps.m_collisionFilterMask = object->getBroadphaseHandle()->m_collisionFilterMask;
        ++m_counts.overlapTests;
        world.contactTest(&probe, overlaps);
        break;
      }
      case Kind::Overlap: {
        // Searches for the opposite kind: entry.trigger true looks for solids, false for triggers.
        Overlaps overlaps(object, !entry.trigger);
        overlaps.m_collisionFilterGroup = object->getBroadphaseHandle()->m_collisionFilterGroup;
        overlaps.m_collisionFilterMask = object->getBroadphaseHandle()->m_collisionFilterMask;
        ++m_counts.overlapTests;
        world.contactTest(const_cast<btCollisionObject*>(object), overlaps);
        break;
      }
      case Kind::Move: {
        auto* moved = const_cast<btCollisionObject*>(object);
        moved->setWorldTransform(btTransform(ToBt(entry.rotation), ToBt(entry.from)));
        // Refreshes the broadphase bounds, without which the following queries would search at the
        // old place. This is part of the measured time.
        world.updateSingleAabb(moved);
        ++m_counts.transformsSynced;
        break;
      }
    }
  }
  // Taken before the poses are restored, so that work is not counted.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  for (const SavedPose& saved : m_saved) {
    saved.object->setWorldTransform(saved.pose);
    world.updateSingleAabb(saved.object);
  }
  ++m_counts.simulatedSteps;
  // Adds the simulation time held in the log to the query time: 0.002 s of queries and 0.001 s of
  // simulation give 0.003.
  return seconds + m_log.simulationSeconds;
}

}  // namespace engine
