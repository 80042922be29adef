#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <LinearMath/btAabbUtil2.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RayQuery.h"
#include "engine/physics/RecordedWalk.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SegmentBoxDistance.h"
#include "engine/physics/SegmentDistance.h"
#include "engine/physics/SphereBoxCast.h"
#include "engine/physics/TrackedBroadphase.h"
#include "engine/scene/ChangedTransforms.h"
#include "engine/scene/GameObject.h"

namespace engine {

struct BodyProxy;

// The physics world's record of one collider in it.
struct ColliderProxy {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  Transform* transform = nullptr;
  int id = 0;
  ColliderShape shape;  // as last built
  bool trigger = false;
  bool character = false;
  bool bodySide = false;  // moves by itself: a character body, a body's part, a trigger on a body's object
  std::unique_ptr<btCollisionShape> btShape;
  std::unique_ptr<btTriangleMesh> triangles;             // mesh colliders: the copied triangles
  std::unique_ptr<btBvhTriangleMeshShape> unscaledMesh;  // and their tree, wrapped by btShape
  std::unique_ptr<btCollisionObject> standalone;         // null while part of a body
  BodyProxy* body = nullptr;
  std::uint64_t syncedVersion = 0;
  glm::vec3 syncedScale{1.0f};
  float breakingThreshold = 0;  // Bullet's contact breaking threshold for the shape
  int layer = 0;
  int dirtySlot = -1;  // in the list of what moved or changed since its trigger overlaps were tested
  int pendingSlot = -1;  // in what is still to enter the broadphase
  int sharedWalk = -1;   // the walk its trigger overlap test shares with its object's others
  ColliderProxy* nextOnObject = this;  // the object's colliders in a ring: those that can share a walk
  std::size_t slot = 0;
};

// The physics world's record of one rigid body: a compound of its object's solid colliders. A
// kinematic body without solid colliders touches nothing and is moved by nothing, so it has no
// Bullet body (`body` null) until it gets either; riders carry dozens of such ragdoll parts.
struct BodyProxy {
  Rigidbody* rigidbody = nullptr;
  GameObject* object = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btRigidBody> body;  // null while inert
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;  // the shape of a body without colliders; it touches nothing
  std::vector<ColliderProxy*> parts;
  bool dynamic = false;
  bool watched = false;  // its transform reports moves here; not while inert
  std::uint64_t syncedVersion = 0;
  int layer = 0;
  int dirtySlot = -1;
  int pendingSlot = -1;
  std::size_t slot = 0;

  void Watch(ChangedTransforms& changes) {
    if (!watched) transform->Watch(changes);
    watched = true;
  }
  void Unwatch() {
    if (watched) transform->Unwatch();
    watched = false;
  }
};

namespace {

// What a Bullet object's user pointer leads to.
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

int LayerGroup(int layer) { return static_cast<int>(1u << (layer & 31)); }

glm::vec3 ShapeScale(const glm::vec3& lossy) { return glm::max(glm::abs(lossy), glm::vec3(1e-4f)); }

ColliderProxy* ColliderOf(const btCollisionObject* object) {
  return object->getUserIndex() == kKindCollider ? static_cast<ColliderProxy*>(object->getUserPointer()) : nullptr;
}
BodyProxy* BodyOf(const btCollisionObject* object) {
  return object->getUserIndex() == kKindBody ? static_cast<BodyProxy*>(object->getUserPointer()) : nullptr;
}

// The collider behind one side of a contact: the object's own, or the part of a body's compound.
ColliderProxy* ResolveCollider(const btCollisionObjectWrapper* wrapper) {
  const btCollisionObject* object = wrapper->getCollisionObject();
  if (ColliderProxy* proxy = ColliderOf(object)) return proxy;
  BodyProxy* body = BodyOf(object);
  if (!body || body->parts.empty()) return nullptr;
  if (auto* part = static_cast<ColliderProxy*>(wrapper->getCollisionShape()->getUserPointer())) return part;
  const int index = wrapper->m_index;
  return index >= 0 && index < static_cast<int>(body->parts.size()) ? body->parts[index] : body->parts.front();
}

// The body part a ray or sweep hit, from the compound child index Bullet reports.
ColliderProxy* ResolveHit(const btCollisionObject* object, int childIndex) {
  if (ColliderProxy* proxy = ColliderOf(object)) return proxy;
  BodyProxy* body = BodyOf(object);
  if (!body || body->parts.empty()) return nullptr;
  return childIndex >= 0 && childIndex < static_cast<int>(body->parts.size()) ? body->parts[childIndex]
                                                                              : body->parts.front();
}

const GameObject* OwnerOf(const btCollisionObject* object) {
  if (const ColliderProxy* proxy = ColliderOf(object)) return proxy->object;
  if (const BodyProxy* body = BodyOf(object)) return body->object;
  return nullptr;
}

bool IsSolidTarget(const btCollisionObject* object) {
  if (const ColliderProxy* proxy = ColliderOf(object)) return !proxy->trigger;
  if (const BodyProxy* body = BodyOf(object)) return !body->parts.empty();
  return false;
}

// Which pairs the rigid-body step looks at: only those with a dynamic body, never triggers
// (their overlaps are queried after the step) and never two things that cannot move each other.
struct StepPairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    if (!IsSolidTarget(oa) || !IsSolidTarget(ob)) return false;
    const bool dynamicA = BodyOf(oa) && !oa->isStaticOrKinematicObject();
    const bool dynamicB = BodyOf(ob) && !ob->isStaticOrKinematicObject();
    return (dynamicA || dynamicB) && OwnerOf(oa) != OwnerOf(ob);
  }
};

// The rigid-body step's pairs, with each object's count of them kept in its third user index.
// Bullet clears a leaving proxy's pairs by scanning every pair in the world, twice; a track's
// teardown removes thousands of scenery colliders, nearly all without a pair, while the loose
// parts lying on the track keep thousands of pairs. With the counts, a scan skips an object that
// has none and stops at its last one; pairs are visited and removed in Bullet's own order.
class CountingPairCache final : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override {
    const int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (getNumOverlappingPairs() != before) {
      AddPairs(a, 1);
      AddPairs(b, 1);
    }
    return pair;
  }
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override {
    const int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    if (getNumOverlappingPairs() != before) {
      AddPairs(a, -1);
      AddPairs(b, -1);
    }
    return info;
  }
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    for (int i = 0, left = Pairs(proxy); i < pairs.size() && left > 0; ++i)
      if (pairs[i].m_pProxy0 == proxy || pairs[i].m_pProxy1 == proxy) {
        cleanOverlappingPair(pairs[i], dispatcher);
        --left;
      }
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
    btBroadphasePairArray& pairs = getOverlappingPairArray();
    // A removal moves the last pair into slot i, which is then looked at again.
    for (int i = 0; i < pairs.size() && Pairs(proxy) > 0;) {
      const btBroadphasePair& pair = pairs[i];
      if (pair.m_pProxy0 == proxy || pair.m_pProxy1 == proxy) removeOverlappingPair(pair.m_pProxy0, pair.m_pProxy1, dispatcher);
      else ++i;
    }
  }

 private:
  static int Pairs(const btBroadphaseProxy* proxy) {
    return std::max(0, static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex3());  // -1 when new
  }
  static void AddPairs(btBroadphaseProxy* proxy, int delta) {
    static_cast<btCollisionObject*>(proxy->m_clientObject)->setUserIndex3(Pairs(proxy) + delta);
  }
};

// Nearest hit of a ray on the layers of a mask.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  std::uint32_t layerMask = 0;
  bool hitTriggers = false;
  const GameObject* ignoreObject = nullptr;
  btVector3 from;
  btVector3 normal;
  int childIndex = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!((1u << (object->getUserIndex2() & 31)) & layerMask)) return false;
    if (ignoreObject && OwnerOf(object) == ignoreObject) return false;
    if (const ColliderProxy* collider = ColliderOf(object)) return hitTriggers || !collider->trigger;
    if (const BodyProxy* body = BodyOf(object)) return !body->parts.empty();
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    m_closestHitFraction = result.m_hitFraction;
    m_collisionObject = result.m_collisionObject;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return result.m_hitFraction;
  }
};

// Nearest solid hit of a swept shape, ignoring the shape's own object and layers it does not meet.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self = nullptr;
  const GameObject* selfObject = nullptr;
  std::uint32_t layerMask = 0;
  const btCollisionObject* hitObject = nullptr;
  btVector3 normal;
  btVector3 point;
  int childIndex = -1;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == self || !((1u << (object->getUserIndex2() & 31)) & layerMask)) return false;
    return IsSolidTarget(object) && OwnerOf(object) != selfObject;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    hitObject = result.m_hitCollisionObject;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : hitObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    point = result.m_hitPointLocal;  // world space for sweeps
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return result.m_hitFraction;
  }
};

// Bullet's cast counts a contact once the shapes are within 1 mm; closer than this to a box at the
// start, or passing this close by it, a sweep is left to Bullet so that both agree on contact.
constexpr float kSweepContactBand = 2e-3f;
// Bullet's cast stops up to 1 mm short of a contact it approaches at a slant; more slanted than
// this, its answer and the exact one can differ by more than a millimetre.
constexpr float kExactSweepMinApproach = 0.8f;

// A box shape's inner box (inside its margin) where `pose` puts it: Bullet's core of the box.
OrientedBox InnerBox(const btTransform& pose, const btBoxShape& box) {
  const btMatrix3x3& basis = pose.getBasis();
  OrientedBox inner;
  inner.center = ToGlm(pose.getOrigin());
  inner.axes = glm::mat3(ToGlm(basis.getColumn(0)), ToGlm(basis.getColumn(1)), ToGlm(basis.getColumn(2)));
  inner.half = ToGlm(box.getHalfExtentsWithoutMargin());
  return inner;
}

// A capsule whose margin is its radius (Bullet's own kind: a segment grown by the radius).
bool IsRoundCapsule(const btCapsuleShape& capsule) {
  return std::abs(capsule.getMargin() - capsule.getRadius()) < btScalar(1e-6);
}

// A round capsule standing along world y where `pose` puts it.
bool IsUprightCapsule(const btCapsuleShape& capsule, const btTransform& pose) {
  return capsule.getUpAxis() == 1 && std::abs(pose.getBasis().getColumn(1).y()) > btScalar(1 - 1e-6) &&
         IsRoundCapsule(capsule);
}

enum class ExactSweep { Miss, Hit, Undecided };

// An upright capsule against a box, where that can be answered exactly. Bullet sweeps the shapes'
// cores grown by their margins: the capsule's segment by its radius, the box's inner box by its
// margin; so does this. Moving any other way than straight up or down, a capsule that stays beyond
// one of the box's face planes all the way, by more than Bullet's contact band, misses it (a body
// sliding across a tilted board a skin above it). Moving along its own axis, the capsule meets the box
// first with its leading end unless it overlaps the box already, so the sweep is the leading
// segment end's ray against the inner box grown by both. A capsule that starts in contact is
// Bullet's to answer: its contact normal then comes from the overlap, which the controller's
// recovery relies on.
ExactSweep SweepUprightCapsuleAtBox(const glm::vec3& centre, const glm::vec3& motion, bool vertical, float radius,
                                    float halfHeight, const btTransform& pose, const btBoxShape& box,
                                    btCollisionWorld::LocalConvexResult& result) {
  const OrientedBox inner = InnerBox(pose, box);
  const float margin = box.getMargin();
  const float grown = radius + margin;
  if (!vertical) {
    const glm::vec3 axis(0.0f, halfHeight, 0.0f);
    const bool clear = CapsuleClearsBox(centre - axis, centre + axis, motion, grown + kSweepContactBand, inner);
    return clear ? ExactSweep::Miss : ExactSweep::Undecided;
  }

  const float distance = std::abs(motion.y);
  const glm::vec3 direction(0.0f, motion.y > 0 ? 1.0f : -1.0f, 0.0f);
  const glm::vec3 lead = centre + direction * halfHeight;
  const glm::vec3 trail = centre - direction * halfHeight;
  // The whole swept segment, a band wider: nothing near means a miss; near at the start, contact.
  SphereBoxContact near;
  if (!CastSphereAtBox(trail, direction, 2.0f * halfHeight + distance, grown + kSweepContactBand, inner, near))
    return ExactSweep::Miss;
  if (near.distance <= 2.0f * halfHeight) return ExactSweep::Undecided;
  SphereBoxContact contact;
  if (!CastSphereAtBox(lead, direction, distance, grown, inner, contact)) return ExactSweep::Undecided;  // by a hair
  if (-glm::dot(contact.normal, direction) < kExactSweepMinApproach) return ExactSweep::Undecided;
  result.m_hitNormalLocal = ToBt(contact.normal);
  result.m_hitPointLocal = ToBt(contact.boxPoint + contact.normal * margin);  // on the box's rounded surface
  result.m_hitFraction = contact.distance / distance;
  return ExactSweep::Hit;
}

// Whether an upright capsule moving by `motion` keeps clear of another upright capsule (another
// character body), by more than Bullet's contact band all the way. Both axes upright, the two
// segments' nearest points are those of the moving centre's path against one upright segment as
// long as both together, grown by both radii. A contact is Bullet's to answer: side by side, the
// segments touch along a stretch, and which point of it Bullet reports is its own choice.
bool UprightCapsulesStayApart(const glm::vec3& centre, const glm::vec3& motion, float radius, float halfHeight,
                              const btTransform& pose, const btCapsuleShape& other) {
  if (!IsUprightCapsule(other, pose)) return false;
  const glm::vec3 start = centre - ToGlm(pose.getOrigin());
  const glm::vec3 reach(0.0f, halfHeight + other.getHalfHeight(), 0.0f);
  return SegmentDistance(start, start + motion, -reach, reach) > radius + other.getRadius() + kSweepContactBand;
}

// A sweep's candidates in the broadphase's order, as Bullet's convexSweepTest visits them, each
// given to Bullet's narrow phase unless the exact cast above can answer it.
struct SweepCandidates final : btBroadphaseRayCallback {
  const btConvexShape* shape = nullptr;
  btTransform from;
  btTransform to;
  SweepCallback* callback = nullptr;
  bool uprightCapsule = false;
  bool vertical = false;  // moving straight along y
  float radius = 0;
  float halfHeight = 0;
  std::uint64_t* exactCount = nullptr;

  SweepCandidates(const btConvexShape* castShape, const btTransform& start, const btTransform& end,
                  SweepCallback& result)
      : shape(castShape), from(start), to(end), callback(&result) {
    const btVector3 motion = end.getOrigin() - start.getOrigin();
    const btVector3 direction = motion.normalized();
    for (int axis = 0; axis < 3; ++axis) {
      m_rayDirectionInverse[axis] = direction[axis] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[axis];
      m_signs[axis] = m_rayDirectionInverse[axis] < 0;
    }
    m_lambda_max = direction.dot(motion);
    if (castShape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && motion.length2() > 0) {
      const auto* capsule = static_cast<const btCapsuleShape*>(castShape);
      uprightCapsule = IsUprightCapsule(*capsule, start);
      vertical = motion.x() == 0 && motion.z() == 0;
      radius = capsule->getRadius();
      halfHeight = capsule->getHalfHeight();
    }
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (callback->m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (callback->needsCollision(object->getBroadphaseHandle())) Offer(*object);
    return true;
  }

  // One candidate the filter let through.
  void Offer(btCollisionObject& candidate) {
    btCollisionObject* object = &candidate;
    const btCollisionShape* target = object->getCollisionShape();
    if (uprightCapsule && target->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btCollisionWorld::LocalConvexResult result(object, nullptr, btVector3(0, 0, 0), btVector3(0, 0, 0), 1);
      const ExactSweep answer = SweepUprightCapsuleAtBox(
          ToGlm(from.getOrigin()), ToGlm(to.getOrigin() - from.getOrigin()), vertical, radius, halfHeight,
          object->getWorldTransform(), *static_cast<const btBoxShape*>(target), result);
      if (answer != ExactSweep::Undecided) {
        ++*exactCount;
        if (answer == ExactSweep::Hit && result.m_hitFraction < callback->m_closestHitFraction)
          callback->addSingleResult(result, true);
        return;
      }
    }
    if (uprightCapsule && target->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
        UprightCapsulesStayApart(ToGlm(from.getOrigin()), ToGlm(to.getOrigin() - from.getOrigin()), radius, halfHeight,
                                 object->getWorldTransform(), *static_cast<const btCapsuleShape*>(target))) {
      ++*exactCount;
      return;
    }
    btCollisionWorld::objectQuerySingle(shape, from, to, object, target, object->getWorldTransform(), *callback, 0);
  }
};

// A solid collider near a moving character body, with its box as the broadphase holds it.
struct RegionCandidate {
  btCollisionObject* object = nullptr;
  btVector3 low;
  btVector3 high;
};

// The deepest overlap of a shape with solid colliders: the way out of it.
struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe = nullptr;
  const btCollisionObject* self = nullptr;
  const GameObject* selfObject = nullptr;
  std::uint32_t layerMask = 0;
  btScalar deepest = 0;
  btVector3 push{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (object == self || !((1u << (object->getUserIndex2() & 31)) & layerMask)) return false;
    // A loose body that moved into the shape is the rigid-body step's to push out; stepping the
    // shape out of it instead would let a light part carry a walking body along.
    if (BodyOf(object) && !object->isStaticOrKinematicObject()) return false;
    return IsSolidTarget(object) && OwnerOf(object) != selfObject;
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const btScalar depth = -point.getDistance();
    if (depth <= deepest) return 0;
    deepest = depth;
    // The normal is on B, pointing toward A.
    push = (a->getCollisionObject() == probe ? point.m_normalWorldOnB : -point.m_normalWorldOnB) * depth;
    return 0;
  }
};

// Bullet's contact test reports a pair once its narrow phase gives one point, at whatever distance.
// For rounded shapes that is decidable without it, away from the edges of what it reports:
// - sphere against sphere: reported while the centres are no farther apart than the radii;
// - capsule against capsule or sphere: while the surfaces are closer than the contact breaking
//   threshold;
// - capsule or sphere against a box, through GJK: the cores (segment, inner box) are reported
//   while no farther apart than both margins and the threshold, since GJK converges there; beyond
//   twice the margins and the threshold never; in between GJK may stop early and decide by where it
//   stopped, so that is Bullet's to answer. Cores that meet go to its penetration solver, which
//   reports them too.
// Within this band of any of those edges Bullet answers, so both agree on every pair.
constexpr float kOverlapBand = 2e-3f;

enum class ExactOverlap { No, Yes, Undecided };

// A sphere's or capsule's core in world space: the segment its surface is `radius` around.
bool RoundCore(const btCollisionShape& shape, const btTransform& pose, glm::vec3& a, glm::vec3& b, float& radius) {
  if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    a = b = ToGlm(pose.getOrigin());
    radius = static_cast<const btSphereShape&>(shape).getRadius();
    return true;
  }
  if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
  const auto& capsule = static_cast<const btCapsuleShape&>(shape);
  if (!IsRoundCapsule(capsule)) return false;
  const glm::vec3 axis = ToGlm(pose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight());
  a = ToGlm(pose.getOrigin()) - axis;
  b = ToGlm(pose.getOrigin()) + axis;
  radius = capsule.getRadius();
  return true;
}

// The breaking threshold of the manifold Bullet's dispatcher makes for two colliders' pair.
float BreakingThreshold(const btCollisionObject& a, const btCollisionObject& b) {
  return std::min(ColliderOf(&a)->breakingThreshold, ColliderOf(&b)->breakingThreshold);
}

ExactOverlap Decide(float value, float yesBelow, float noAbove) {
  if (value < yesBelow - kOverlapBand) return ExactOverlap::Yes;
  if (value > noAbove + kOverlapBand) return ExactOverlap::No;
  return ExactOverlap::Undecided;
}

ExactOverlap OverlapExactly(const btCollisionObject& self, const btCollisionObject& other) {
  const btCollisionShape& selfShape = *self.getCollisionShape();
  const btCollisionShape& otherShape = *other.getCollisionShape();
  glm::vec3 a0, a1;
  float radius = 0;
  if (!RoundCore(selfShape, self.getWorldTransform(), a0, a1, radius)) return ExactOverlap::Undecided;
  if (otherShape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
    const auto& box = static_cast<const btBoxShape&>(otherShape);
    const float core = SegmentBoxDistance(a0, a1, InnerBox(other.getWorldTransform(), box));
    const float margins = radius + box.getMargin();
    const float threshold = BreakingThreshold(self, other);
    return Decide(core, margins + threshold, 2.0f * margins + threshold);
  }
  glm::vec3 b0, b1;
  float otherRadius = 0;
  if (!RoundCore(otherShape, other.getWorldTransform(), b0, b1, otherRadius)) return ExactOverlap::Undecided;
  const float gap = SegmentDistance(a0, a1, b0, b1) - radius - otherRadius;
  if (selfShape.getShapeType() == SPHERE_SHAPE_PROXYTYPE && otherShape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
    return Decide(gap, 0.0f, 0.0f);
  const float threshold = BreakingThreshold(self, other);
  return Decide(gap, threshold, threshold);
}

// In the broadphase: a static collider stays out of it until the next step or query.
bool InWorld(const btCollisionObject& object) { return object.getBroadphaseHandle() != nullptr; }


// 0, n/2, n/4, 3n/4, ...: a run of pieces laid out in a row, entered in this order, keeps Bullet's
// bounding-volume tree shallow; entered in the row's own order, every insertion walks a chain as
// long as the run, and a track's build grows with the square of its length.
template <class F>
void InSpreadOrder(std::size_t count, F&& visit) {
  unsigned bits = 0;
  while ((std::size_t{1} << bits) < count) ++bits;
  for (std::size_t k = 0; k < (std::size_t{1} << bits); ++k) {
    std::size_t reversed = 0;
    for (unsigned b = 0; b < bits; ++b) reversed |= ((k >> b) & 1u) << (bits - 1 - b);
    if (reversed < count) visit(reversed);
  }
}

// Contact manifolds and pair algorithms come from pools made with the world, every element
// written as it is linked in. Bullet's defaults (4096 of each) are 4.4 MB that every world touches
// at once, while only pairs with a loose body get either; a pool that runs out falls back on the
// heap.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(const LayerCollisionMatrix& matrix) : layers(matrix) {
    world.setForceUpdateAllAabbs(false);  // everything we move gets its box updated when it moves
    // Pairs serve only the rigid-body step, so Bullet finds them there, once a step, by walking
    // its trees against each other. Left to itself it would search both trees for every box a
    // move widens and every newcomer: at 50 riders about 100 searches a step, each walking
    // through the pack, and over a track's build a growing share of the half-built tree.
    broadphase.m_deferedcollide = true;
    world.setGravity(btVector3(0, -9.81f, 0));
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    requeried.reserve(128);
    sharedWalks.reserve(64);
    fresh.reserve(128);
    changed.reserve(256);
    dirtyColliders.reserve(256);
    dirtyBodies.reserve(64);
    regionCandidates.reserve(64);
  }
  ~Impl() {
    // Normally every component has left already; whatever is left goes before the world, and
    // its transform (alive: a component leaves when destroyed) stops reporting here.
    for (auto& body : bodies) {
      if (body->body && InWorld(*body->body)) world.removeRigidBody(body->body.get());
      body->Unwatch();
    }
    for (auto& collider : colliders) {
      if (collider->standalone && InWorld(*collider->standalone)) world.removeCollisionObject(collider->standalone.get());
      collider->transform->Unwatch();
    }
  }

  // Shapes, objects and bodies.
  void BuildShape(ColliderProxy& proxy, const glm::vec3& scale);
  btTransform ColliderPose(const ColliderProxy& proxy) const;
  btTransform BodyPose(const BodyProxy& body) const;
  void InsertStandalone(ColliderProxy& proxy);
  void RemoveStandalone(ColliderProxy& proxy);
  void FlushPending();
  void BuildBody(BodyProxy& body);
  void DestroyBody(BodyProxy& body);
  void RebuildBody(BodyProxy& body);
  void Refilter(btCollisionObject& object, int layer);
  void WakeBodiesTouching(const btCollisionObject& object);

  // The step.
  void MarkDirty(ColliderProxy& proxy);
  void MarkDirty(BodyProxy& body);
  void ForgetDirty(ColliderProxy& proxy);
  void ForgetDirty(BodyProxy& body);
  void SyncCollider(ColliderProxy& proxy);
  void SyncBody(BodyProxy& body);
  void SyncAll();
  void SyncChanged();
  void WriteBack();
  void QueryTriggers(std::vector<TriggerTracker::Pair>& out);
  void QueryOverlaps(btCollisionObject& self, const GameObject* selfObject, int selfLayer, bool selfTrigger,
                     bool selfBodySide, std::vector<TriggerTracker::Pair>& out, bool exactTests = true,
                     const RecordedWalk* shared = nullptr);
  bool TestsOverlaps(const ColliderProxy& proxy) const;
  void ShareOverlapWalks();

  const LayerCollisionMatrix& layers;
  btDefaultCollisionConfiguration configuration{PoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  CountingPairCache pairCache;  // before the broadphase, which holds it
  TrackedBroadphase broadphase{&pairCache};
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  StepPairFilter pairFilter;

  std::vector<std::unique_ptr<ColliderProxy>> colliders;
  std::vector<std::unique_ptr<BodyProxy>> bodies;
  int dynamicBodies = 0;
  int bodyTriggers = 0;  // triggers on a body's object: the only ones static colliders can enter
  std::uint64_t layersVersion = 0;
  PhysicsQueryCounts counts;
  std::vector<int> requeried;
  std::vector<TriggerTracker::Pair> fresh;
  // Colliders of one object tested in the same pass (a rider's body and its trigger) share one
  // walk over their boxes' union.
  std::vector<RecordedWalk> sharedWalks;  // the first sharedWalkCount in use this pass
  std::size_t sharedWalkCount = 0;
  // The transforms of colliders and bodies report their changes here, so a step syncs only what
  // moved and its cost does not grow with the static scenery.
  ChangedTransforms changes;
  std::vector<Transform*> changed;  // this sync's, reused
  // The world's colliders and bodies by component, so that a sync finds them among an object's
  // components without a cast per component (riders carry many).
  std::unordered_map<const Component*, ColliderProxy*> colliderOf;
  std::unordered_map<const Component*, BodyProxy*> bodyOf;
  // What to test for trigger overlaps at the end of the step; null where one left meanwhile.
  std::vector<ColliderProxy*> dirtyColliders;
  std::vector<BodyProxy*> dirtyBodies;
  PhysicsQueryLog* log = nullptr;

  void LogMove(const btCollisionObject& object) {
    if (!log) return;
    const btTransform& pose = object.getWorldTransform();
    PhysicsQueryLog::Entry entry;
    entry.kind = PhysicsQueryLog::Kind::Move;
    entry.object = &object;
    entry.from = ToGlm(pose.getOrigin());
    entry.rotation = ToGlm(pose.getRotation());
    log->entries.push_back(entry);
  }
  void LogStructureChange() {
    if (log) log->structureChanged = true;
    moveRegion = nullptr;  // its candidates may be gone
  }
  // The character body whose move's candidates `regionCandidates` holds (null: none), and the
  // region they were gathered in: the shape's box at the move's start, grown by the move's reach.
  const btCollisionObject* moveRegion = nullptr;
  std::uint64_t regionRevision = 0;  // the broadphase's, when gathered: any change since ends it
  btVector3 regionLow;
  btVector3 regionHigh;
  std::vector<RegionCandidate> regionCandidates;
  // Static colliders and bodies made since the last step or query, entered into the broadphase
  // together (neither where one left meanwhile): a track is hundreds of pieces made in one frame.
  struct Pending {
    ColliderProxy* collider = nullptr;
    BodyProxy* body = nullptr;
  };
  std::vector<Pending> pending;
};

void PhysicsWorld::Impl::MarkDirty(ColliderProxy& proxy) {
  if (proxy.dirtySlot >= 0) return;
  proxy.dirtySlot = static_cast<int>(dirtyColliders.size());
  dirtyColliders.push_back(&proxy);
}

void PhysicsWorld::Impl::MarkDirty(BodyProxy& body) {
  if (body.dirtySlot >= 0) return;
  body.dirtySlot = static_cast<int>(dirtyBodies.size());
  dirtyBodies.push_back(&body);
}

void PhysicsWorld::Impl::ForgetDirty(ColliderProxy& proxy) {
  if (proxy.dirtySlot < 0) return;
  dirtyColliders[static_cast<std::size_t>(proxy.dirtySlot)] = nullptr;
  proxy.dirtySlot = -1;
}

void PhysicsWorld::Impl::ForgetDirty(BodyProxy& body) {
  if (body.dirtySlot < 0) return;
  dirtyBodies[static_cast<std::size_t>(body.dirtySlot)] = nullptr;
  body.dirtySlot = -1;
}

void PhysicsWorld::Impl::BuildShape(ColliderProxy& proxy, const glm::vec3& lossyScale) {
  const glm::vec3 scale = ShapeScale(lossyScale);
  const ColliderShape& shape = proxy.shape;
  std::unique_ptr<btCollisionShape> made;
  switch (shape.kind) {
    case ColliderShape::Kind::Box: {
      const glm::vec3 half = glm::max(0.5f * glm::abs(shape.size) * scale, glm::vec3(1e-4f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet keeps the margin inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
      made = std::move(box);
      break;
    }
    case ColliderShape::Kind::Sphere:
      made = std::make_unique<btSphereShape>(std::max(shape.radius * std::max({scale.x, scale.y, scale.z}), 1e-4f));
      break;
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(shape.direction, 0, 2);
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float radius = std::max(shape.radius * across, 1e-4f);
      const float cylinder = std::max(shape.height * scale[axis] - 2.0f * radius, 0.0f);
      if (axis == 0) made = std::make_unique<btCapsuleShapeX>(radius, cylinder);
      else if (axis == 1) made = std::make_unique<btCapsuleShape>(radius, cylinder);
      else made = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!proxy.unscaledMesh) {
        const Mesh* mesh = shape.mesh.get();
        if (!mesh || mesh->TriangleCount() == 0) {
          Log::Warning("MeshCollider on \"" + proxy.object->GetName() + "\" has no triangles");
          made = std::make_unique<btEmptyShape>();
          break;
        }
        proxy.triangles = std::make_unique<btTriangleMesh>(true, false);
        for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
          const std::uint32_t i0 = mesh->indices[t], i1 = mesh->indices[t + 1], i2 = mesh->indices[t + 2];
          const std::size_t n = mesh->positions.size();
          if (i0 >= n || i1 >= n || i2 >= n) continue;
          proxy.triangles->addTriangle(ToBt(mesh->positions[i0]), ToBt(mesh->positions[i1]), ToBt(mesh->positions[i2]));
        }
        proxy.unscaledMesh = std::make_unique<btBvhTriangleMeshShape>(proxy.triangles.get(), true);
      }
      made = std::make_unique<btScaledBvhTriangleMeshShape>(proxy.unscaledMesh.get(), ToBt(scale));
      break;
    }
  }
  made->setUserPointer(&proxy);
  proxy.breakingThreshold = made->getContactBreakingThreshold(gContactBreakingThreshold);
  proxy.btShape = std::move(made);
  LogStructureChange();
}

btTransform PhysicsWorld::Impl::ColliderPose(const ColliderProxy& proxy) const {
  const glm::vec3 position = proxy.transform->TransformPoint(proxy.shape.center);
  const glm::quat rotation = proxy.shape.upright ? glm::quat(1, 0, 0, 0) : proxy.transform->Rotation();
  return btTransform(ToBt(rotation), ToBt(position));
}

btTransform PhysicsWorld::Impl::BodyPose(const BodyProxy& body) const {
  return btTransform(ToBt(body.transform->Rotation()), ToBt(body.transform->Position()));
}

void PhysicsWorld::Impl::InsertStandalone(ColliderProxy& proxy) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(proxy.btShape.get());
  object->setWorldTransform(ColliderPose(proxy));
  int flags = object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
  flags |= proxy.character ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (proxy.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  // Asleep, Bullet neither refreshes its box every step nor tests it against other sleepers.
  object->setActivationState(ISLAND_SLEEPING);
  object->setUserIndex(kKindCollider);
  object->setUserIndex2(proxy.layer);
  object->setUserPointer(&proxy);
  proxy.standalone = std::move(object);
  LogStructureChange();
  if (proxy.character) {
    world.addCollisionObject(proxy.standalone.get(), LayerGroup(proxy.layer), static_cast<int>(layers.Mask(proxy.layer)));
    return;
  }
  proxy.pendingSlot = static_cast<int>(pending.size());
  pending.push_back({&proxy, nullptr});
}

void PhysicsWorld::Impl::FlushPending() {
  std::erase_if(pending, [](const Pending& entry) { return !entry.collider && !entry.body; });
  if (pending.empty()) return;
  // A batch goes in in spread order: a track's pieces, or its loose parts, entered one by one
  // along the track as they are made would grow the tree into a chain that every later insertion
  // and query walks.
  InSpreadOrder(pending.size(), [&](std::size_t i) {
    if (ColliderProxy* proxy = pending[i].collider) {
      proxy->pendingSlot = -1;
      proxy->standalone->setWorldTransform(ColliderPose(*proxy));  // it may have moved meanwhile
      world.addCollisionObject(proxy->standalone.get(), LayerGroup(proxy->layer),
                               static_cast<int>(layers.Mask(proxy->layer)));
      return;
    }
    BodyProxy& body = *pending[i].body;
    body.pendingSlot = -1;
    world.addRigidBody(body.body.get(), LayerGroup(body.layer), static_cast<int>(layers.Mask(body.layer)));
  });
  pending.clear();
}

void PhysicsWorld::Impl::WakeBodiesTouching(const btCollisionObject& object) {
  if (dynamicBodies == 0) return;
  // Through the broadphase's tree: a track's removal would otherwise test every piece against
  // every body, and both grow with its length.
  struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (BodyProxy* body = BodyOf(other); body && body->dynamic && !body->body->isActive()) body->body->activate(true);
      return true;
    }
  } waker;
  btVector3 low, high;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
  broadphase.aabbTest(low, high, waker);
}

void PhysicsWorld::Impl::RemoveStandalone(ColliderProxy& proxy) {
  if (!proxy.standalone) return;
  if (proxy.pendingSlot >= 0) {
    pending[static_cast<std::size_t>(proxy.pendingSlot)].collider = nullptr;
    proxy.pendingSlot = -1;
    proxy.standalone.reset();
    return;
  }
  // A body asleep on it would otherwise hang in the air.
  if (!proxy.trigger) WakeBodiesTouching(*proxy.standalone);
  world.removeCollisionObject(proxy.standalone.get());
  proxy.standalone.reset();
  LogStructureChange();
}

void PhysicsWorld::Impl::Refilter(btCollisionObject& object, int layer) {
  LogStructureChange();
  object.setUserIndex2(layer);
  if (!InWorld(object)) return;  // enters with its proxy's layer
  if (auto* body = btRigidBody::upcast(&object)) {
    world.removeRigidBody(body);
    world.addRigidBody(body, LayerGroup(layer), static_cast<int>(layers.Mask(layer)));
  } else {
    world.removeCollisionObject(&object);
    world.addCollisionObject(&object, LayerGroup(layer), static_cast<int>(layers.Mask(layer)));
  }
}

void PhysicsWorld::Impl::BuildBody(BodyProxy& body) {
  const Rigidbody& settings = *body.rigidbody;
  btCollisionShape* shape = &body.empty;
  body.compound.reset();
  body.layer = body.object->GetLayer();
  if (settings.IsKinematic() && body.parts.empty()) {
    // Inert: kept out of Bullet and not synced, so that its moves cost nothing and no step pairs
    // it; it enters at its transform's pose once it turns dynamic or gets a collider.
    body.dynamic = false;
    body.rigidbody->m_velocity = glm::vec3(0.0f);
    body.rigidbody->m_angularVelocity = glm::vec3(0.0f);
    body.Unwatch();
    return;
  }
  body.Watch(changes);
  if (!body.parts.empty()) {
    body.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.parts.size()));
    const glm::vec3 scale = body.transform->LossyScale();
    for (ColliderProxy* part : body.parts) {
      btTransform local;
      local.setIdentity();
      local.setOrigin(ToBt(part->shape.center * scale));
      body.compound->addChildShape(local, part->btShape.get());
    }
    shape = body.compound.get();
  }
  body.dynamic = !settings.IsKinematic();
  const btScalar mass = body.dynamic ? std::max(settings.GetMass(), 1e-4f) : 0.0f;
  btVector3 inertia(0, 0, 0);
  if (body.dynamic) {
    if (body.compound) body.compound->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * mass);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform = BodyPose(body);
  info.m_linearDamping = settings.GetDrag();
  info.m_angularDamping = settings.GetAngularDrag();
  body.body = std::make_unique<btRigidBody>(info);
  btRigidBody& rb = *body.body;
  int flags = rb.getCollisionFlags();
  if (!body.dynamic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setActivationState(DISABLE_DEACTIVATION);
  }
  if (body.parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rb.setCollisionFlags(flags);
  if (!settings.GetUseGravity()) rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setUserIndex(kKindBody);
  rb.setUserIndex2(body.layer);
  rb.setUserPointer(&body);
  if (!settings.GetUseGravity()) rb.setGravity(btVector3(0, 0, 0));
  body.pendingSlot = static_cast<int>(pending.size());
  pending.push_back({nullptr, &body});
  if (body.dynamic) {
    rb.setLinearVelocity(ToBt(settings.m_velocity));
    rb.setAngularVelocity(ToBt(settings.m_angularVelocity));
    ++dynamicBodies;
  } else {
    // A kinematic body has no velocity of its own; made dynamic again it starts at rest.
    body.rigidbody->m_velocity = glm::vec3(0.0f);
    body.rigidbody->m_angularVelocity = glm::vec3(0.0f);
  }
  body.syncedVersion = body.transform->Version();
  MarkDirty(body);
  LogStructureChange();
}

void PhysicsWorld::Impl::DestroyBody(BodyProxy& body) {
  if (!body.body) return;
  LogStructureChange();
  if (body.dynamic) {
    // Keep the velocity so that a rebuilt body moves on as before.
    body.rigidbody->m_velocity = ToGlm(body.body->getLinearVelocity());
    body.rigidbody->m_angularVelocity = ToGlm(body.body->getAngularVelocity());
    --dynamicBodies;
  }
  if (body.pendingSlot >= 0) {
    pending[static_cast<std::size_t>(body.pendingSlot)].body = nullptr;
    body.pendingSlot = -1;
  } else {
    world.removeRigidBody(body.body.get());
  }
  body.body.reset();
  body.compound.reset();
}

void PhysicsWorld::Impl::RebuildBody(BodyProxy& body) {
  DestroyBody(body);
  BuildBody(body);
}

void PhysicsWorld::Impl::SyncCollider(ColliderProxy& proxy) {
  const int layer = proxy.object->GetLayer();
  if (layer != proxy.layer) {
    proxy.layer = layer;
    if (proxy.standalone) Refilter(*proxy.standalone, layer);
    MarkDirty(proxy);
  }
  const std::uint64_t version = proxy.transform->Version();
  if (version == proxy.syncedVersion) return;
  proxy.syncedVersion = version;
  MarkDirty(proxy);
  const glm::vec3 scale = proxy.transform->LossyScale();
  if (scale != proxy.syncedScale) {
    proxy.syncedScale = scale;
    BuildShape(proxy, scale);
    if (proxy.body) {
      RebuildBody(*proxy.body);
      return;
    }
    if (proxy.standalone) {
      const bool inWorld = InWorld(*proxy.standalone);
      if (inWorld) world.removeCollisionObject(proxy.standalone.get());
      proxy.standalone->setCollisionShape(proxy.btShape.get());
      proxy.standalone->setWorldTransform(ColliderPose(proxy));
      if (inWorld) world.addCollisionObject(proxy.standalone.get(), LayerGroup(layer), static_cast<int>(layers.Mask(layer)));
      return;
    }
  }
  if (proxy.standalone) {
    proxy.standalone->setWorldTransform(ColliderPose(proxy));
    if (InWorld(*proxy.standalone)) world.updateSingleAabb(proxy.standalone.get());
    LogMove(*proxy.standalone);
  }
}

void PhysicsWorld::Impl::SyncBody(BodyProxy& body) {
  if (!body.body) return;
  const int layer = body.object->GetLayer();
  if (layer != body.layer) {
    body.layer = layer;
    Refilter(*body.body, layer);
    MarkDirty(body);
  }
  const std::uint64_t version = body.transform->Version();
  if (version == body.syncedVersion) return;
  body.syncedVersion = version;
  const btTransform pose = BodyPose(body);
  body.body->setWorldTransform(pose);
  body.body->setInterpolationWorldTransform(pose);
  if (body.dynamic) body.body->activate(true);
  if (InWorld(*body.body)) world.updateSingleAabb(body.body.get());
  LogMove(*body.body);
  MarkDirty(body);
}

void PhysicsWorld::Impl::SyncAll() {
  if (layers.Version() != layersVersion) {
    // Rare (a settings change): everything is filtered anew.
    layersVersion = layers.Version();
    for (auto& proxy : colliders) {
      if (proxy->standalone) Refilter(*proxy->standalone, proxy->layer);
      MarkDirty(*proxy);
    }
    for (auto& body : bodies) {
      if (!body->body) continue;
      Refilter(*body->body, body->layer);
      MarkDirty(*body);
    }
  }
  SyncChanged();
}

void PhysicsWorld::Impl::SyncChanged() {
  changes.Take(changed);
  counts.transformsSynced += changed.size();
  for (Transform* transform : changed) {
    const auto& components = transform->GetGameObject().Components();
    for (const auto& component : components) {
      if (const auto collider = colliderOf.find(component.get()); collider != colliderOf.end()) {
        SyncCollider(*collider->second);
      } else if (const auto body = bodyOf.find(component.get()); body != bodyOf.end()) {
        SyncBody(*body->second);
      }
    }
  }
}

void PhysicsWorld::Impl::WriteBack() {
  bool moved = false;
  for (auto& body : bodies) {
    if (!body->dynamic || !body->body->isActive()) continue;
    const btTransform& pose = body->body->getWorldTransform();
    body->transform->SetPositionAndRotation(ToGlm(pose.getOrigin()), glm::normalize(ToGlm(pose.getRotation())));
    body->syncedVersion = body->transform->Version();
    MarkDirty(*body);
    moved = true;
  }
  // Triggers and children riding on the moved bodies follow them before the overlap tests.
  if (moved) SyncChanged();
}

void PhysicsWorld::Impl::QueryOverlaps(btCollisionObject& self, const GameObject* selfObject, int selfLayer,
                                       bool selfTrigger, bool selfBodySide, std::vector<TriggerTracker::Pair>& out,
                                       bool exactTests, const RecordedWalk* shared) {
  // A pair is one trigger and one solid collider on different objects whose layers collide, at
  // least one of them moving by itself: static scenery does not enter static triggers.
  struct Callback final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self;
    const GameObject* selfObject;
    const LayerCollisionMatrix* layers;
    int selfLayer;
    bool selfTrigger;
    bool selfBodySide;
    std::vector<TriggerTracker::Pair>* out;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (object == self || !layers->Collides(selfLayer, object->getUserIndex2())) return false;
      if (const BodyProxy* body = BodyOf(object))
        return selfTrigger && !body->parts.empty() && body->object != selfObject;
      const ColliderProxy* other = ColliderOf(object);
      if (!other || other->object == selfObject || other->trigger == selfTrigger) return false;
      // A trigger tested in this same pass reports the pair itself.
      if (other->trigger && other->dirtySlot >= 0) return false;
      return selfBodySide || other->bodySide;
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
      const bool aIsSelf = a->getCollisionObject() == self;
      Add(ResolveCollider(aIsSelf ? a : b), ResolveCollider(aIsSelf ? b : a));
      return 0;
    }
    void Add(ColliderProxy* mine, ColliderProxy* theirs) {
      if (!mine || !theirs) return;
      ColliderProxy* trigger = selfTrigger ? mine : theirs;
      ColliderProxy* other = selfTrigger ? theirs : mine;
      const TriggerTracker::Pair pair{trigger->id, other->id, trigger->collider, other->collider};
      if (out->empty() || !(out->back() == pair)) out->push_back(pair);
    }
  } callback;
  callback.self = &self;
  callback.selfObject = selfObject;
  callback.layers = &layers;
  callback.selfLayer = selfLayer;
  callback.selfTrigger = selfTrigger;
  callback.selfBodySide = selfBodySide;
  callback.out = &out;

  // The candidates as Bullet's contactTest walks them, each decided exactly where that agrees with
  // Bullet, or else by Bullet's narrow phase for that pair alone.
  struct Candidates final : btBroadphaseAabbCallback {
    Callback* callback = nullptr;
    btCollisionObject* self = nullptr;
    btCollisionWorld* world = nullptr;
    std::uint64_t* exactCount = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (object == self || !callback->needsCollision(object->getBroadphaseHandle())) return true;
      const ExactOverlap answer = OverlapExactly(*self, *object);
      if (answer != ExactOverlap::Undecided) {
        ++*exactCount;
        // Round shapes and boxes are only ever a standalone collider's.
        if (answer == ExactOverlap::Yes) callback->Add(ColliderOf(self), ColliderOf(object));
        return true;
      }
      world->contactPairTest(self, object, *callback);
      return true;
    }
  } candidates;
  candidates.callback = &callback;
  candidates.self = &self;
  candidates.world = &world;
  candidates.exactCount = &counts.exactOverlapTests;
  ++counts.overlapTests;
  if (exactTests) {
    btVector3 low, high;
    self.getCollisionShape()->getAabb(self.getWorldTransform(), low, high);
    if (shared && shared->Covers(broadphase, low, high)) {
      ++counts.sharedWalkOverlapTests;
      shared->AabbTest(low, high, candidates);
    } else {
      broadphase.aabbTest(low, high, candidates);
    }
  } else {
    world.contactTest(&self, callback);
  }
  if (log) {
    PhysicsQueryLog::Entry entry;
    entry.kind = PhysicsQueryLog::Kind::Overlap;
    entry.object = &self;
    entry.trigger = selfTrigger;
    log->entries.push_back(entry);
  }
}

bool PhysicsWorld::Impl::TestsOverlaps(const ColliderProxy& proxy) const {
  // A static solid collider that moved can only be in triggers riding on bodies; a body's part is
  // tested with its body.
  return !proxy.body && (proxy.trigger || proxy.bodySide || bodyTriggers != 0);
}

constexpr std::size_t kSharedWalkLeaves = 128;  // a pack of riders on the road, with room to spare

// A rider's body and its trigger move together and are tested in the same pass, with nothing in
// the broadphase changing in between: the colliders of one object share one walk, over the union
// of their boxes, from which each takes its own candidates.
void PhysicsWorld::Impl::ShareOverlapWalks() {
  sharedWalkCount = 0;
  for (ColliderProxy* proxy : dirtyColliders) {
    if (!proxy || proxy->sharedWalk >= 0 || !TestsOverlaps(*proxy)) continue;
    btVector3 low, high;
    proxy->standalone->getCollisionShape()->getAabb(proxy->standalone->getWorldTransform(), low, high);
    bool shared = false;
    for (ColliderProxy* other = proxy->nextOnObject; other != proxy; other = other->nextOnObject) {
      if (other->dirtySlot < 0 || !TestsOverlaps(*other)) continue;  // not tested in this pass
      btVector3 otherLow, otherHigh;
      other->standalone->getCollisionShape()->getAabb(other->standalone->getWorldTransform(), otherLow, otherHigh);
      low.setMin(otherLow);
      high.setMax(otherHigh);
      other->sharedWalk = static_cast<int>(sharedWalkCount);
      shared = true;
    }
    if (!shared) continue;
    proxy->sharedWalk = static_cast<int>(sharedWalkCount);
    if (sharedWalkCount == sharedWalks.size()) sharedWalks.emplace_back().Reserve(kSharedWalkLeaves);
    sharedWalks[sharedWalkCount++].Record(broadphase, low, high);
  }
}

void PhysicsWorld::Impl::QueryTriggers(std::vector<TriggerTracker::Pair>& out) {
  FlushPending();  // bodies the write-back rebuilt
  requeried.clear();
  ShareOverlapWalks();
  // Every moved trigger is tested below, so the moved solids leave the pairs with them out;
  // the slots stay set until both loops are done to tell which triggers those are.
  for (ColliderProxy* proxy : dirtyColliders) {
    if (!proxy) continue;
    if (proxy->body) {
      MarkDirty(*proxy->body);  // tested with its body
      continue;
    }
    if (!TestsOverlaps(*proxy)) continue;
    requeried.push_back(proxy->id);
    const RecordedWalk* shared =
        proxy->sharedWalk >= 0 ? &sharedWalks[static_cast<std::size_t>(proxy->sharedWalk)] : nullptr;
    proxy->sharedWalk = -1;
    QueryOverlaps(*proxy->standalone, proxy->object, proxy->layer, proxy->trigger, proxy->bodySide, out, true, shared);
  }
  for (BodyProxy* body : dirtyBodies) {
    if (!body) continue;
    body->dirtySlot = -1;
    for (ColliderProxy* part : body->parts) requeried.push_back(part->id);
    if (!body->parts.empty()) QueryOverlaps(*body->body, body->object, body->layer, false, true, out);
  }
  dirtyBodies.clear();
  for (ColliderProxy* proxy : dirtyColliders)
    if (proxy) proxy->dirtySlot = -1;
  dirtyColliders.clear();
  std::sort(requeried.begin(), requeried.end());
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>(m_layers)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return Engine::Current().GetPhysics(); }

glm::vec3 PhysicsWorld::GetGravity() const { return ToGlm(m_impl->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
  m_impl->world.setGravity(ToBt(gravity));
  // Bodies copy the world's gravity when added; hand the new one to those in the world.
  for (auto& body : m_impl->bodies)
    if (body->dynamic && body->rigidbody->GetUseGravity()) {
      body->body->setGravity(ToBt(gravity));
      body->body->activate(true);
    }
}

void PhysicsWorld::Step(float deltaTime) {
  Impl& impl = *m_impl;
  impl.moveRegion = nullptr;
  impl.SyncAll();
  impl.FlushPending();  // after the sync, which may rebuild bodies
  if (impl.dynamicBodies > 0 && deltaTime > 0.0f) {
    // One internal step of exactly this length.
    const auto started = impl.log ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    impl.world.stepSimulation(deltaTime, 0, deltaTime);
    if (impl.log)
      impl.log->simulationSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ++impl.counts.simulatedSteps;
    impl.WriteBack();
  }
  impl.fresh.clear();
  impl.QueryTriggers(impl.fresh);
  m_triggers.Update(impl.requeried, impl.fresh);
}

void PhysicsWorld::DeliverTriggerReports() { m_triggers.Deliver(); }

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
  return CastRay(origin, direction, maxDistance, static_cast<std::uint32_t>(layerMask),
                 triggers == QueryTriggerInteraction::Collide, nullptr, hit);
}

bool PhysicsWorld::RaycastFrom(Collider& collider, const glm::vec3& origin, const glm::vec3& direction,
                               float maxDistance, RaycastHit& hit) {
  const int layer = collider.GetGameObject().GetLayer();
  return CastRay(origin, direction, maxDistance, m_layers.Mask(layer), false, &collider.GetGameObject(), hit);
}

bool PhysicsWorld::CastRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           std::uint32_t layerMask, bool hitTriggers, const GameObject* ignoreObject, RaycastHit& hit) {
  const float length = glm::length(direction);
  if (!(length > 1e-12f) || !(maxDistance > 0.0f)) return false;
  const glm::vec3 unit = direction / length;
  const float distance = std::min(maxDistance, Physics::kMaxRayDistance);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + unit * distance);
  RayCallback callback;
  callback.layerMask = layerMask;
  callback.hitTriggers = hitTriggers;
  callback.ignoreObject = ignoreObject;
  callback.from = from;
  ++m_impl->counts.rays;
  m_impl->FlushPending();
  RayQuery::Cast(m_impl->world, from, to, callback);
  if (m_impl->log) {
    PhysicsQueryLog::Entry entry;
    entry.kind = PhysicsQueryLog::Kind::Ray;
    entry.from = origin;
    entry.to = ToGlm(to);
    entry.mask = layerMask;
    entry.trigger = hitTriggers;
    m_impl->log->entries.push_back(entry);
  }
  if (!callback.hasHit()) return false;
  ColliderProxy* proxy = ResolveHit(callback.m_collisionObject, callback.childIndex);
  if (!proxy) return false;
  hit.distance = callback.m_closestHitFraction * distance;
  hit.point = origin + unit * hit.distance;
  hit.normal = glm::normalize(ToGlm(callback.normal));
  hit.collider = proxy->collider;
  return true;
}

glm::vec3 PhysicsWorld::ShapePosition(Collider& collider) {
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy || !proxy->standalone) return collider.GetTransform().TransformPoint(collider.GetShape().center);
  m_impl->SyncCollider(*proxy);
  return ToGlm(proxy->standalone->getWorldTransform().getOrigin());
}

bool PhysicsWorld::Sweep(Collider& collider, const glm::vec3& from, const glm::vec3& to, SweepHit& hit) {
  return SweepShape(collider, from, to, hit, true);
}

bool PhysicsWorld::SweepWithBullet(Collider& collider, const glm::vec3& from, const glm::vec3& to, SweepHit& hit) {
  return SweepShape(collider, from, to, hit, false);
}

bool PhysicsWorld::SweepShape(Collider& collider, const glm::vec3& from, const glm::vec3& to, SweepHit& hit,
                              bool exactCasts) {
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy || !proxy->standalone || !proxy->btShape->isConvex()) return false;
  const btCollisionObject& self = *proxy->standalone;
  SweepCallback callback;
  callback.self = &self;
  callback.selfObject = proxy->object;
  callback.layerMask = m_layers.Mask(proxy->layer);
  const btQuaternion rotation = self.getWorldTransform().getRotation();
  const btTransform start(rotation, ToBt(from));
  const btTransform end(rotation, ToBt(to));
  ++m_impl->counts.sweeps;
  m_impl->FlushPending();
  const auto* shape = static_cast<const btConvexShape*>(proxy->btShape.get());
  if (exactCasts) {
    // As Bullet's convexSweepTest walks the broadphase: along the path, with the cast shape's box.
    btVector3 castLow, castHigh;
    shape->getAabb(btTransform(rotation), castLow, castHigh);
    SweepCandidates candidates(shape, start, end, callback);
    candidates.exactCount = &m_impl->counts.exactSweepTests;
    btVector3 sweptLow = start.getOrigin(), sweptHigh = start.getOrigin();
    sweptLow.setMin(end.getOrigin());
    sweptHigh.setMax(end.getOrigin());
    sweptLow += castLow;
    sweptHigh += castHigh;
    Impl& impl = *m_impl;
    if (impl.moveRegion == &self && impl.regionRevision == impl.broadphase.Revision() &&
        btDbvtVolume::FromMM(impl.regionLow, impl.regionHigh).Contain(btDbvtVolume::FromMM(sweptLow, sweptHigh))) {
      // The broadphase's own test of each leaf on the path, over the leaves of the region, which
      // were gathered in the order the broadphase walks them: the same candidates, in the same order.
      ++impl.counts.regionSweeps;
      for (const RegionCandidate& candidate : impl.regionCandidates) {
        if (callback.m_closestHitFraction == btScalar(0)) break;
        const btVector3 bounds[2] = {candidate.low - castHigh, candidate.high - castLow};
        btScalar enter = 1;
        if (btRayAabb2(start.getOrigin(), candidates.m_rayDirectionInverse, candidates.m_signs, bounds, enter, 0,
                       candidates.m_lambda_max))
          candidates.Offer(*candidate.object);
      }
    } else {
      impl.broadphase.rayTest(start.getOrigin(), end.getOrigin(), candidates, castLow, castHigh);
    }
  } else {
    m_impl->world.convexSweepTest(shape, start, end, callback);
  }
  if (m_impl->log) {
    PhysicsQueryLog::Entry entry;
    entry.kind = PhysicsQueryLog::Kind::Sweep;
    entry.object = &self;
    entry.shape = proxy->btShape.get();
    entry.from = from;
    entry.to = to;
    entry.rotation = ToGlm(rotation);
    m_impl->log->entries.push_back(entry);
  }
  if (!callback.hasHit()) return false;
  ColliderProxy* target = ResolveHit(callback.hitObject, callback.childIndex);
  if (!target) return false;
  hit.distance = callback.m_closestHitFraction * glm::length(to - from);
  hit.point = ToGlm(callback.point);
  const btScalar normalLength = callback.normal.length();
  hit.normal = normalLength > 1e-6f ? ToGlm(callback.normal / normalLength) : glm::normalize(from - to);
  hit.collider = target->collider;
  return true;
}

void PhysicsWorld::BeginMoveRegion(Collider& collider, float reach) {
  Impl& impl = *m_impl;
  impl.moveRegion = nullptr;
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy || !proxy->standalone || !InWorld(*proxy->standalone) || !(reach >= 0.0f)) return;
  impl.FlushPending();
  const btCollisionObject& self = *proxy->standalone;
  self.getCollisionShape()->getAabb(self.getWorldTransform(), impl.regionLow, impl.regionHigh);
  impl.regionLow -= btVector3(reach, reach, reach);
  impl.regionHigh += btVector3(reach, reach, reach);
  struct Gatherer final : btBroadphaseAabbCallback {
    SweepCallback filter;
    std::vector<RegionCandidate>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!filter.needsCollision(object->getBroadphaseHandle())) return true;
      // The leaf's box, which the broadphase may have grown beyond the object's own.
      const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
      out->push_back({object, leaf->volume.Mins(), leaf->volume.Maxs()});
      return true;
    }
  } gatherer;
  gatherer.filter.self = &self;
  gatherer.filter.selfObject = proxy->object;
  gatherer.filter.layerMask = m_layers.Mask(proxy->layer);
  gatherer.out = &impl.regionCandidates;
  impl.regionCandidates.clear();
  impl.broadphase.aabbTest(impl.regionLow, impl.regionHigh, gatherer);
  impl.moveRegion = &self;
  impl.regionRevision = impl.broadphase.Revision();
}

void PhysicsWorld::EndMoveRegion() { m_impl->moveRegion = nullptr; }

void PhysicsWorld::TriggerPairs(Collider& collider, std::vector<TriggerTracker::Pair>& pairs, bool exactTests) {
  pairs.clear();
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy || !proxy->standalone) return;
  m_impl->FlushPending();
  m_impl->QueryOverlaps(*proxy->standalone, proxy->object, proxy->layer, proxy->trigger, proxy->bodySide, pairs,
                        exactTests);
}

void PhysicsWorld::MoveCollider(Collider& collider, const glm::vec3& shapePosition) {
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy || !proxy->standalone) return;
  m_impl->moveRegion = nullptr;  // the broadphase's boxes change
  btTransform pose = proxy->standalone->getWorldTransform();
  pose.setOrigin(ToBt(shapePosition));
  proxy->standalone->setWorldTransform(pose);
  if (InWorld(*proxy->standalone)) m_impl->world.updateSingleAabb(proxy->standalone.get());
  m_impl->LogMove(*proxy->standalone);
  proxy->syncedVersion = proxy->transform->Version();
  m_impl->MarkDirty(*proxy);
}

bool PhysicsWorld::FindPenetration(Collider& collider, const glm::vec3& at, glm::vec3& push) {
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy || !proxy->standalone) return false;
  btCollisionObject probe;
  probe.setCollisionShape(proxy->btShape.get());
  probe.setWorldTransform(btTransform(proxy->standalone->getWorldTransform().getRotation(), ToBt(at)));
  PenetrationCallback callback;
  callback.probe = &probe;
  callback.self = proxy->standalone.get();
  callback.selfObject = proxy->object;
  callback.layerMask = m_layers.Mask(proxy->layer);
  ++m_impl->counts.overlapTests;
  m_impl->FlushPending();
  m_impl->world.contactTest(&probe, callback);
  if (m_impl->log) {
    PhysicsQueryLog::Entry entry;
    entry.kind = PhysicsQueryLog::Kind::Penetration;
    entry.object = proxy->standalone.get();
    entry.shape = proxy->btShape.get();
    entry.from = at;
    entry.rotation = ToGlm(probe.getWorldTransform().getRotation());
    m_impl->log->entries.push_back(entry);
  }
  if (callback.deepest <= 0) return false;
  push = ToGlm(callback.push);
  return true;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.m_proxy) return;
  Impl& impl = *m_impl;
  auto owned = std::make_unique<ColliderProxy>();
  ColliderProxy& proxy = *owned;
  proxy.collider = &collider;
  proxy.object = &collider.GetGameObject();
  proxy.transform = &collider.GetTransform();
  proxy.id = collider.GetInstanceID();
  proxy.shape = collider.GetShape();
  proxy.trigger = collider.IsTrigger();
  proxy.character = dynamic_cast<CharacterController*>(&collider) != nullptr;
  if (proxy.character) proxy.trigger = false;
  proxy.layer = proxy.object->GetLayer();
  proxy.syncedScale = proxy.transform->LossyScale();
  proxy.syncedVersion = proxy.transform->Version();
  proxy.slot = impl.colliders.size();
  impl.BuildShape(proxy, proxy.syncedScale);
  impl.colliders.push_back(std::move(owned));
  impl.colliderOf[&collider] = &proxy;
  for (Collider* other : proxy.object->GetComponents<Collider>())
    if (ColliderProxy* ring = other->m_proxy) {
      proxy.nextOnObject = ring->nextOnObject;
      ring->nextOnObject = &proxy;
      break;
    }
  collider.m_proxy = &proxy;
  // Hits and trigger reports hold references to what they touched: the reference's token is made
  // now, so that the first contact with a collider mid-race does not allocate.
  (void)collider.LifeToken();
  proxy.transform->Watch(impl.changes);
  impl.MarkDirty(proxy);

  Rigidbody* rigidbody = proxy.object->GetComponent<Rigidbody>();
  BodyProxy* body = rigidbody ? rigidbody->m_proxy : nullptr;
  if (body && !proxy.trigger && !proxy.character) {
    proxy.body = body;
    proxy.bodySide = true;
    body->parts.push_back(&proxy);
    impl.RebuildBody(*body);
  } else {
    proxy.bodySide = proxy.character || (proxy.trigger && body);
    if (proxy.trigger && body) ++impl.bodyTriggers;
    impl.InsertStandalone(proxy);
  }
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy) return;
  Impl& impl = *m_impl;
  m_triggers.Forget(proxy->id);
  impl.ForgetDirty(*proxy);
  proxy->transform->Unwatch();
  if (proxy->body) {
    BodyProxy& body = *proxy->body;
    body.parts.erase(std::remove(body.parts.begin(), body.parts.end(), proxy), body.parts.end());
    proxy->body = nullptr;
    impl.RebuildBody(body);
  } else {
    if (proxy->trigger && proxy->bodySide && !proxy->character) --impl.bodyTriggers;
    impl.RemoveStandalone(*proxy);
  }
  ColliderProxy* before = proxy;
  while (before->nextOnObject != proxy) before = before->nextOnObject;
  before->nextOnObject = proxy->nextOnObject;
  collider.m_proxy = nullptr;
  impl.colliderOf.erase(&collider);
  const std::size_t slot = proxy->slot;
  if (slot + 1 != impl.colliders.size()) {
    impl.colliders[slot] = std::move(impl.colliders.back());
    impl.colliders[slot]->slot = slot;
  }
  impl.colliders.pop_back();
}

void PhysicsWorld::RebuildCollider(Collider& collider) {
  ColliderProxy* proxy = collider.m_proxy;
  if (!proxy) return;
  Impl& impl = *m_impl;
  const bool trigger = collider.IsTrigger() && !proxy->character;
  if (trigger != proxy->trigger) {
    // Joining or leaving a body changes what it is; re-adding is simplest and rare.
    RemoveCollider(collider);
    AddCollider(collider);
    return;
  }
  proxy->shape = collider.GetShape();
  proxy->triangles.reset();
  proxy->unscaledMesh.reset();
  proxy->syncedScale = proxy->transform->LossyScale();
  impl.BuildShape(*proxy, proxy->syncedScale);
  impl.MarkDirty(*proxy);
  if (proxy->body) {
    impl.RebuildBody(*proxy->body);
  } else if (proxy->standalone) {
    const bool inWorld = InWorld(*proxy->standalone);
    if (inWorld) impl.world.removeCollisionObject(proxy->standalone.get());
    proxy->standalone->setCollisionShape(proxy->btShape.get());
    proxy->standalone->setWorldTransform(impl.ColliderPose(*proxy));
    if (inWorld)
      impl.world.addCollisionObject(proxy->standalone.get(), LayerGroup(proxy->layer),
                                    static_cast<int>(m_layers.Mask(proxy->layer)));
  }
}

Bounds PhysicsWorld::ColliderBounds(const Collider& collider) const {
  const ColliderProxy* proxy = collider.m_proxy;
  if (!proxy) return Bounds{};
  btTransform pose;
  if (proxy->standalone) {
    pose = proxy->standalone->getWorldTransform();
  } else {
    const BodyProxy& body = *proxy->body;
    btTransform local;
    local.setIdentity();
    local.setOrigin(ToBt(proxy->shape.center * body.transform->LossyScale()));
    pose = body.body->getWorldTransform() * local;
  }
  btVector3 low, high;
  proxy->btShape->getAabb(pose, low, high);
  return Bounds{ToGlm(low), ToGlm(high)};
}

void PhysicsWorld::AddRigidbody(Rigidbody& rigidbody) {
  if (rigidbody.m_proxy) return;
  Impl& impl = *m_impl;
  auto owned = std::make_unique<BodyProxy>();
  BodyProxy& body = *owned;
  body.rigidbody = &rigidbody;
  body.object = &rigidbody.GetGameObject();
  body.transform = &rigidbody.GetTransform();
  body.layer = body.object->GetLayer();
  body.slot = impl.bodies.size();
  impl.bodies.push_back(std::move(owned));
  impl.bodyOf[&rigidbody] = &body;
  rigidbody.m_proxy = &body;
  // The object's colliders already in the world become its parts (solid ones) or ride on it.
  for (Collider* collider : body.object->GetComponents<Collider>()) {
    ColliderProxy* proxy = collider->m_proxy;
    if (!proxy || proxy->body || proxy->character) continue;
    if (proxy->trigger) {
      if (!proxy->bodySide) ++impl.bodyTriggers;
      proxy->bodySide = true;
      impl.MarkDirty(*proxy);
      continue;
    }
    impl.RemoveStandalone(*proxy);
    proxy->body = &body;
    proxy->bodySide = true;
    body.parts.push_back(proxy);
  }
  impl.BuildBody(body);
}

void PhysicsWorld::RemoveRigidbody(Rigidbody& rigidbody) {
  BodyProxy* body = rigidbody.m_proxy;
  if (!body) return;
  Impl& impl = *m_impl;
  impl.DestroyBody(*body);
  impl.ForgetDirty(*body);
  body->Unwatch();
  for (ColliderProxy* part : body->parts) {
    part->body = nullptr;
    part->bodySide = false;
    impl.MarkDirty(*part);
    part->syncedVersion = part->transform->Version();
    impl.InsertStandalone(*part);
  }
  // The object's own triggers, not every collider's: a track removes hundreds of bodies at once.
  for (Collider* collider : body->object->GetComponents<Collider>())
    if (ColliderProxy* proxy = collider->m_proxy; proxy && proxy->trigger && proxy->bodySide) {
      proxy->bodySide = false;
      impl.MarkDirty(*proxy);
      --impl.bodyTriggers;
    }
  rigidbody.m_proxy = nullptr;
  impl.bodyOf.erase(&rigidbody);
  const std::size_t slot = body->slot;
  if (slot + 1 != impl.bodies.size()) {
    impl.bodies[slot] = std::move(impl.bodies.back());
    impl.bodies[slot]->slot = slot;
  }
  impl.bodies.pop_back();
}

void PhysicsWorld::RebuildRigidbody(Rigidbody& rigidbody) {
  if (BodyProxy* body = rigidbody.m_proxy) m_impl->RebuildBody(*body);
}

glm::vec3 PhysicsWorld::BodyVelocity(const Rigidbody& rigidbody) const {
  const BodyProxy* body = rigidbody.m_proxy;
  return body && body->dynamic ? ToGlm(body->body->getLinearVelocity()) : rigidbody.m_velocity;
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rigidbody, const glm::vec3& velocity) {
  BodyProxy* body = rigidbody.m_proxy;
  if (!body || !body->dynamic) return;
  body->body->setLinearVelocity(ToBt(velocity));
  body->body->activate(true);
}

glm::vec3 PhysicsWorld::BodyAngularVelocity(const Rigidbody& rigidbody) const {
  const BodyProxy* body = rigidbody.m_proxy;
  return body && body->dynamic ? ToGlm(body->body->getAngularVelocity()) : rigidbody.m_angularVelocity;
}

void PhysicsWorld::SetBodyAngularVelocity(Rigidbody& rigidbody, const glm::vec3& velocity) {
  BodyProxy* body = rigidbody.m_proxy;
  if (!body || !body->dynamic) return;
  body->body->setAngularVelocity(ToBt(velocity));
  body->body->activate(true);
}

void PhysicsWorld::AddBodyForce(Rigidbody& rigidbody, const glm::vec3& force, ForceMode mode) {
  BodyProxy* body = rigidbody.m_proxy;
  if (!body || !body->dynamic) return;
  btRigidBody& rb = *body->body;
  const btScalar mass = rigidbody.GetMass();
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force * mass)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force)); break;
  }
  rb.activate(true);
}

bool PhysicsWorld::IsBodySleeping(const Rigidbody& rigidbody) const {
  const BodyProxy* body = rigidbody.m_proxy;
  return body && body->dynamic && body->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeBody(Rigidbody& rigidbody) {
  if (BodyProxy* body = rigidbody.m_proxy; body && body->body) body->body->activate(true);
}

std::size_t PhysicsWorld::ColliderCount() const { return m_impl->colliders.size(); }
std::size_t PhysicsWorld::RigidbodyCount() const { return m_impl->bodies.size(); }
const PhysicsQueryCounts& PhysicsWorld::QueryCounts() const { return m_impl->counts; }
void PhysicsWorld::SetQueryLog(PhysicsQueryLog* log) { m_impl->log = log; }
btDiscreteDynamicsWorld& PhysicsWorld::NativeWorld() { return m_impl->world; }

}  // namespace engine
