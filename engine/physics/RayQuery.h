#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

class btBoxShape;

namespace engine {

// Bullet's nearest-hit ray query with exact tests for the shapes a race is made of. Bullet casts a
// point into every convex shape by GJK, some four thousand instructions a shape; a box in its own
// frame is a slab test, a capsule or a sphere a quadratic. Other shapes (meshes above all) go to
// Bullet's own test. What the callback sees is what Bullet's rayTest gives it: the same objects
// offered in the same order through `needsCollision`, a hit only strictly before the closest
// fraction so far, none for a ray that starts inside or on a convex shape, and for a compound's
// child the child's index in the hit's shape info (for a mesh child too, where Bullet's would be
// the triangle's).
class RayQuery {
 public:
  // As `world.rayTest(from, to, callback)`.
  static void Cast(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& callback);
  // As `btCollisionWorld::rayTestSingle` for one object whose shape (or a compound child of it) is
  // `shape`, posed at `pose`; `childIndex` is the child's index, -1 for the object's own shape.
  static void CastAt(const btCollisionObject& object, const btCollisionShape& shape, const btTransform& pose,
                     const btVector3& from, const btVector3& to, int childIndex,
                     btCollisionWorld::RayResultCallback& callback);

  // Where the segment from `from` to `to`, given in the shape's own frame, first enters it: the
  // fraction of the way, which must be below `fraction` on entry, and the outward normal there.
  // No entry when the segment starts inside or on the shape.
  static bool EnterBox(const btBoxShape& box, const btVector3& from, const btVector3& to, btScalar& fraction,
                       btVector3& normal);
  // A capsule round the segment of `halfHeight` either side of the origin along `axis`; a sphere
  // when `halfHeight` is 0.
  static bool EnterCapsule(btScalar radius, btScalar halfHeight, int axis, const btVector3& from, const btVector3& to,
                           btScalar& fraction, btVector3& normal);
};

}  // namespace engine
