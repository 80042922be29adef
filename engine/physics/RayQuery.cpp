#include "engine/physics/RayQuery.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>

namespace engine {
namespace {

using RayResultCallback = btCollisionWorld::RayResultCallback;

void Report(RayResultCallback& callback, const btCollisionObject& object, int childIndex, const btVector3& normal,
            btScalar fraction) {
  btCollisionWorld::LocalShapeInfo info;
  info.m_shapePart = -1;
  info.m_triangleIndex = childIndex;
  btCollisionWorld::LocalRayResult result(&object, childIndex >= 0 ? &info : nullptr, normal, fraction);
  callback.addSingleResult(result, true);
}

// Bullet's own test on a compound's child, its hits labelled with the child's index.
struct ChildHits final : RayResultCallback {
  ChildHits(RayResultCallback& user, int child) : user(user), child(child) {
    m_closestHitFraction = user.m_closestHitFraction;
    m_flags = user.m_flags;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return user.needsCollision(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    result.m_localShapeInfo = &info;
    const btScalar fraction = user.addSingleResult(result, normalInWorldSpace);
    m_closestHitFraction = user.m_closestHitFraction;
    return fraction;
  }
  RayResultCallback& user;
  int child;
};

// The ray through the broadphase, set up as Bullet's own rayTest sets it up.
struct BroadphaseWalk final : btBroadphaseRayCallback {
  BroadphaseWalk(const btVector3& from, const btVector3& to, RayResultCallback& callback)
      : from(from), to(to), callback(callback) {
    btVector3 direction = to - from;
    direction.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < btScalar(0);
    }
    m_lambda_max = direction.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (callback.m_closestHitFraction == btScalar(0)) return false;  // nothing can come nearer
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (callback.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))  // the object's own handle
      RayQuery::CastAt(*object, *object->getCollisionShape(), object->getWorldTransform(), from, to, -1, callback);
    return true;
  }
  btVector3 from, to;
  RayResultCallback& callback;
};

// Bullet's ray walk reaches the leaves whose box, and every box above it, the ray's slab test
// passes; a node's box holds its leaves' boxes, so those are the leaves of a walk over the ray's
// own bounding box (grown past rounding) that pass the slab test themselves, in the same order.
// A box test costs a fraction of a slab test, and both visit about the same nodes of the tree.
struct SlabFilter final : btDbvt::ICollide {
  explicit SlabFilter(BroadphaseWalk& walk) : walk(walk) {}
  void Process(const btDbvtNode* leaf) override {
    const btVector3 bounds[2] = {leaf->volume.Mins(), leaf->volume.Maxs()};
    btScalar entry = 1;
    if (btRayAabb2(walk.from, walk.m_rayDirectionInverse, walk.m_signs, bounds, entry, 0, walk.m_lambda_max))
      walk.process(static_cast<const btBroadphaseProxy*>(leaf->data));
  }
  BroadphaseWalk& walk;
};

// A compound's children whose boxes the ray crosses, in the order Bullet's walk of the compound's
// tree visits them (a node's second child first), so that equal fractions resolve alike. Bullet's
// walk allocates its stack on every call; this one recurses.
struct ChildWalk {
  ChildWalk(const btCollisionObject& object, const btCompoundShape& compound, const btTransform& pose,
            const btVector3& from, const btVector3& to, RayResultCallback& callback)
      : object(object), compound(compound), pose(pose), from(from), to(to), callback(callback) {
    localFrom = pose.invXform(from);
    btVector3 direction = pose.invXform(to) - localFrom;
    lambdaMax = direction.length();
    direction /= lambdaMax;
    for (int i = 0; i < 3; ++i) {
      inverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
      signs[i] = inverse[i] < btScalar(0);
    }
  }
  void Visit(const btDbvtNode* node) {
    const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
    btScalar entry = 1;
    if (!btRayAabb2(localFrom, inverse, signs, bounds, entry, 0, lambdaMax)) return;
    if (node->isinternal()) {
      Visit(node->childs[1]);
      Visit(node->childs[0]);
    } else {
      Child(node->dataAsInt);
    }
  }
  void Child(int i) {
    RayQuery::CastAt(object, *compound.getChildShape(i), pose * compound.getChildTransform(i), from, to, i, callback);
  }

  const btCollisionObject& object;
  const btCompoundShape& compound;
  const btTransform& pose;
  const btVector3& from;
  const btVector3& to;
  RayResultCallback& callback;
  btVector3 localFrom, inverse;
  unsigned signs[3];
  btScalar lambdaMax;
};

}  // namespace

void RayQuery::Cast(btCollisionWorld& world, const btVector3& from, const btVector3& to, RayResultCallback& callback) {
  if (from == to) return;  // no direction: Bullet's set-up would divide by its zero length
  BroadphaseWalk walk(from, to, callback);
  auto* broadphase = dynamic_cast<btDbvtBroadphase*>(world.getBroadphase());
  if (!broadphase) {
    world.getBroadphase()->rayTest(from, to, walk);
    return;
  }
  // Rounding lets a slab test pass a box a few units in the last place beyond the segment.
  btVector3 low = from, high = from;
  low.setMin(to);
  high.setMax(to);
  btScalar reach = 0;
  for (int i = 0; i < 3; ++i) reach = btMax(reach, btMax(btFabs(low[i]), btFabs(high[i])));
  const btScalar slack = btScalar(1e-3) + reach * btScalar(1e-5);
  low -= btVector3(slack, slack, slack);
  high += btVector3(slack, slack, slack);
  const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
  SlabFilter filter(walk);
  for (const btDbvt& tree : broadphase->m_sets) tree.collideTV(tree.m_root, bounds, filter);
}

void RayQuery::CastAt(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose,
                      const btVector3& from, const btVector3& to, int childIndex, RayResultCallback& callback) {
  btScalar fraction = callback.m_closestHitFraction;
  btVector3 normal;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      if (EnterBox(static_cast<const btBoxShape&>(shape), pose.invXform(from), pose.invXform(to), fraction, normal))
        Report(callback, object, childIndex, pose.getBasis() * normal, fraction);
      return;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      if (EnterCapsule(capsule.getRadius(), capsule.getHalfHeight(), capsule.getUpAxis(), pose.invXform(from),
                       pose.invXform(to), fraction, normal))
        Report(callback, object, childIndex, pose.getBasis() * normal, fraction);
      return;
    }
    case SPHERE_SHAPE_PROXYTYPE:
      if (EnterCapsule(static_cast<const btSphereShape&>(shape).getRadius(), 0, 1, pose.invXform(from),
                       pose.invXform(to), fraction, normal))
        Report(callback, object, childIndex, pose.getBasis() * normal, fraction);
      return;
    case COMPOUND_SHAPE_PROXYTYPE: {
      const auto& compound = static_cast<const btCompoundShape&>(shape);
      if (from == to) return;
      ChildWalk walk(object, compound, pose, from, to, callback);
      if (const btDbvt* tree = compound.getDynamicAabbTree()) {
        if (tree->m_root) walk.Visit(tree->m_root);
      } else {
        for (int i = 0; i < compound.getNumChildShapes(); ++i) walk.Child(i);
      }
      return;
    }
    default: break;
  }
  const btTransform rayFrom(btMatrix3x3::getIdentity(), from);
  const btTransform rayTo(btMatrix3x3::getIdentity(), to);
  auto* target = const_cast<btCollisionObject*>(&object);  // Bullet only reads it
  if (childIndex < 0) {
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, target, &shape, pose, callback);
  } else {
    ChildHits hits(callback, childIndex);
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, target, &shape, pose, hits);
  }
}

bool RayQuery::EnterBox(const btBoxShape& box, const btVector3& from, const btVector3& to, btScalar& fraction,
                        btVector3& normal) {
  // The box Bullet tests: its margin lies inside these extents, its local scaling is in them.
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar entry = fraction;
  btVector3 inward(0, 0, 0);
  if (!btRayAabb(from, to, -half, half, entry, inward)) return false;
  // From inside or on the box no face is crossed and the normal stays zero.
  if (inward.isZero() || !(entry < fraction)) return false;
  fraction = entry;
  normal = -inward;
  return true;
}

bool RayQuery::EnterCapsule(btScalar radius, btScalar halfHeight, int axis, const btVector3& from,
                            const btVector3& to, btScalar& fraction, btVector3& normal) {
  // In doubles, along the axis first: the quadratics lose too much in floats for long rays.
  const int a = axis, b = (axis + 1) % 3, c = (axis + 2) % 3;
  const double r2 = static_cast<double>(radius) * radius;
  const double h = halfHeight;
  const double o[3] = {from[a], from[b], from[c]};
  const double d[3] = {static_cast<double>(to[a]) - from[a], static_cast<double>(to[b]) - from[b],
                       static_cast<double>(to[c]) - from[c]};
  const double along = std::clamp(o[0], -h, h);
  if ((o[0] - along) * (o[0] - along) + o[1] * o[1] + o[2] * o[2] <= r2) return false;  // inside or on
  const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (!(length2 > 0.0)) return false;

  // The first entry into the union of the side and the two end spheres, the start being outside
  // all three: the side's only where it lies between the ends.
  double best = fraction;
  double n[3] = {0, 0, 0};
  bool found = false;
  const double across = d[1] * d[1] + d[2] * d[2];
  if (across > 0.0) {
    const double half = o[1] * d[1] + o[2] * d[2];
    const double disc = half * half - across * (o[1] * o[1] + o[2] * o[2] - r2);
    if (disc >= 0.0) {
      const double t = (-half - std::sqrt(disc)) / across;
      if (t >= 0.0 && t < best && std::fabs(o[0] + t * d[0]) <= h) {
        best = t;
        n[0] = 0.0;
        n[1] = o[1] + t * d[1];
        n[2] = o[2] + t * d[2];
        found = true;
      }
    }
  }
  for (const double end : {-h, h}) {
    const double p = o[0] - end;
    const double half = p * d[0] + o[1] * d[1] + o[2] * d[2];
    const double disc = half * half - length2 * (p * p + o[1] * o[1] + o[2] * o[2] - r2);
    if (disc < 0.0) continue;
    const double t = (-half - std::sqrt(disc)) / length2;
    if (t >= 0.0 && t < best) {
      best = t;
      n[0] = p + t * d[0];
      n[1] = o[1] + t * d[1];
      n[2] = o[2] + t * d[2];
      found = true;
    }
  }
  if (!found || !(static_cast<btScalar>(best) < fraction)) return false;
  fraction = static_cast<btScalar>(best);
  normal.setValue(0, 0, 0);
  normal[a] = static_cast<btScalar>(n[0]);
  normal[b] = static_cast<btScalar>(n[1]);
  normal[c] = static_cast<btScalar>(n[2]);
  normal.normalize();
  return true;
}

}  // namespace engine
