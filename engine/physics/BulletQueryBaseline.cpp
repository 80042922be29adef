/*
 * Builds a bare Bullet collision world of fixed boxes and movable capsules, and runs a set series
 * of queries for each capsule at every Step. A capsule is swept up, sideways and down, placed at
 * the result, tested against triggers and given a ground ray. Capsules are handled in order, so
 * later ones meet the earlier ones at their new positions. Query counts add up over the object's
 * life, while the overlap total covers just the last step.
 */
#include "engine/physics/BulletQueryBaseline.h"

#include <algorithm>

#include <btBulletCollisionCommon.h>

namespace engine {
namespace {

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

// The nearest solid hit, the capsule's own object excluded.
struct NearestSolid final : btCollisionWorld::ClosestConvexResultCallback {
  // The zero points are placeholders: convexSweepTest gets its own transforms, and only the hit
  // fraction is read afterwards.
  explicit NearestSolid(const btCollisionObject* self) : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), self(self) {}
  // Without the self check the capsule would hit itself at the start of every sweep. Triggers do
  // not block; the base call applies the layer filter.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != self && !(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
           ClosestConvexResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* self;
};

struct TriggerCount final : btCollisionWorld::ContactResultCallback {
  // Lets in triggers only and leaves out the base call, so layers play no part in the count.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
  }
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper* b,
                           int, int) override {
    // One box can report several contact points. Points that follow each other for the same object
    // count once: three on one box and then one on another give 2.
    if (b->getCollisionObject() != last) {
      last = b->getCollisionObject();
      ++count;
    }
    return 0;
  }
  const btCollisionObject* last = nullptr;
  std::size_t count = 0;
};

}  // namespace

struct BulletQueryBaseline::Impl {
  struct Body {
    std::unique_ptr<btCapsuleShape> shape;
    std::unique_ptr<btCollisionObject> object;
    float halfHeight = 0.0f;  // feet to centre
  };

  // Members are destroyed in reverse order, so the world goes before the broadphase, dispatcher
  // and configuration it points to, and objects go before their shapes.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<std::unique_ptr<btBoxShape>> boxShapes;
  std::vector<std::unique_ptr<btCollisionObject>> boxes;
  std::vector<Body> bodies;
  Settings settings;
  PhysicsQueryCounts counts;
  std::size_t overlaps = 0;

  // The boxes and bodies are destroyed before the world, so they are taken out of it first;
  // otherwise its destructor would reach freed objects.
  ~Impl() {
    for (auto& body : bodies) world.removeCollisionObject(body.object.get());
    for (auto& box : boxes) world.removeCollisionObject(box.get());
  }

  // Sweeps the capsule from `from` by `delta`; returns the distance it may go keeping the skin.
  float Sweep(Body& body, const btVector3& from, const btVector3& delta) {
    const btQuaternion rotation = body.object->getWorldTransform().getRotation();
    NearestSolid callback(body.object.get());
    callback.m_collisionFilterGroup = body.object->getBroadphaseHandle()->m_collisionFilterGroup;
    callback.m_collisionFilterMask = body.object->getBroadphaseHandle()->m_collisionFilterMask;
    ++counts.sweeps;
    world.convexSweepTest(body.shape.get(), btTransform(rotation, from), btTransform(rotation, from + delta), callback);
    const btScalar length = delta.length();
    if (!callback.hasHit()) return length;
    // The fraction is the part of the path that is free. A sweep of 0.38 hit at 0.5 gives 0.19,
    // less a skin of 0.08 is 0.11. A hit closer than the skin gives 0, never a step back.
    return std::max(callback.m_closestHitFraction * length - settings.skinWidth, btScalar(0));
  }

  void Place(Body& body, const btVector3& position) {
    btTransform pose = body.object->getWorldTransform();
    pose.setOrigin(position);
    body.object->setWorldTransform(pose);
    // The broadphase keeps its own bounding boxes; without this, later queries would look for the
    // capsule at its old place.
    world.updateSingleAabb(body.object.get());
  }
};

BulletQueryBaseline::BulletQueryBaseline(const std::vector<Box>& boxes, const std::vector<Capsule>& capsules,
                                         Settings settings)
    : m_impl(std::make_unique<Impl>()) {
  Impl& impl = *m_impl;
  impl.settings = settings;
  for (const Box& box : boxes) {
    // Bullet takes half extents, so a size of 2 becomes 1.
    auto shape = std::make_unique<btBoxShape>(ToBt(0.5f * box.size));
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape.get());
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(box.center)));
    // Adds to the existing flags, so the box keeps Bullet's default static flag.
    if (box.trigger) object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The layer is a bit number: layer 3 gives group 8. It must lie between 0 and 31. The mask of
    // -1 accepts every group.
    impl.world.addCollisionObject(object.get(), 1 << box.layer, -1);
    impl.boxShapes.push_back(std::move(shape));
    impl.boxes.push_back(std::move(object));
  }
  for (const Capsule& capsule : capsules) {
    Impl::Body body;
    // Bullet's height leaves out the caps: a height of 2 with radius 0.5 gives a middle part of 1.
    body.shape = std::make_unique<btCapsuleShape>(capsule.radius, capsule.height - 2.0f * capsule.radius);
    body.halfHeight = 0.5f * capsule.height;
    body.object = std::make_unique<btCollisionObject>();
    body.object->setCollisionShape(body.shape.get());
    body.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    body.object->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), ToBt(capsule.feet + glm::vec3(0, body.halfHeight, 0))));
    impl.world.addCollisionObject(body.object.get(), 1 << capsule.layer, -1);
    impl.bodies.push_back(std::move(body));
  }
}

BulletQueryBaseline::~BulletQueryBaseline() = default;

void BulletQueryBaseline::Step(const glm::vec3& motion) {
  Impl& impl = *m_impl;
  // Vertical motion is ignored; height changes only through the up and down sweeps.
  const btVector3 side(motion.x, 0, motion.z);
  const btScalar sideLength = side.length();
  const btScalar skin = impl.settings.skinWidth;
  impl.overlaps = 0;
  for (Impl::Body& body : impl.bodies) {
    btVector3 position = body.object->getWorldTransform().getOrigin();
    const btScalar up = impl.Sweep(body, position, btVector3(0, impl.settings.stepOffset, 0));
    position.setY(position.y() + up);
    if (sideLength > 0) {
      const btVector3 direction = side / sideLength;
      // Sweeping one skin further finds a wall just past the goal. With motion 0.2 and skin 0.08
      // the sweep is 0.28 long: a wall at 0.25 allows 0.17, and no wall gives 0.28, cut to 0.2.
      position += direction * std::min(impl.Sweep(body, position, direction * (sideLength + skin)), sideLength);
    }
    const btScalar down = impl.Sweep(body, position, btVector3(0, -(up + 2 * skin), 0));
    // Never goes down further than it went up. With up 0.3 and skin 0.08 the sweep is 0.46 long:
    // ground at 0.38 gives 0.3, back to the starting height, and with no ground 0.46 is cut to
    // 0.3. Higher ground leaves the capsule raised.
    position.setY(position.y() - std::min(down, up));
    // Must come before contactTest, which uses the object's current pose.
    impl.Place(body, position);

    TriggerCount triggers;
    ++impl.counts.overlapTests;
    impl.world.contactTest(body.object.get(), triggers);
    impl.overlaps += triggers.count;

    const btVector3 feet = position - btVector3(0, body.halfHeight, 0);
    btCollisionWorld::ClosestRayResultCallback ray(feet, feet - btVector3(0, impl.settings.rayLength, 0));
    ray.m_collisionFilterMask = impl.settings.groundLayerMask;
    ++impl.counts.rays;
    // The hit is not read; the ray is cast for its cost.
    impl.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
  }
  ++impl.counts.simulatedSteps;
}

glm::vec3 BulletQueryBaseline::Feet(std::size_t capsule) const {
  // at() throws std::out_of_range for an index with no capsule.
  const Impl::Body& body = m_impl->bodies.at(capsule);
  const btVector3 center = body.object->getWorldTransform().getOrigin();
  return glm::vec3(center.x(), center.y() - body.halfHeight, center.z());
}

std::size_t BulletQueryBaseline::TriggerOverlaps() const { return m_impl->overlaps; }
const PhysicsQueryCounts& BulletQueryBaseline::QueryCounts() const { return m_impl->counts; }

}  // namespace engine
