#pragma once

#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "engine/physics/TrackedBroadphase.h"

class btBroadphaseAabbCallback;
struct btBroadphaseProxy;

namespace engine {

// One walk of the broadphase over a box, keeping every leaf it reached, unfiltered, with the
// leaf's box, in the order it reached them. The walk descends only into nodes that meet the box,
// and a node's box holds its leaves' boxes, so a walk over a smaller box inside this one reaches
// exactly the recorded leaves whose own box meets the smaller one, in the same order, while the
// broadphase is unchanged: one walk serves several queries.
class RecordedWalk {
 public:
  struct Leaf {
    btBroadphaseProxy* proxy = nullptr;
    btDbvtVolume volume;
  };

  void Record(const TrackedBroadphase& broadphase, const btVector3& low, const btVector3& high);
  void Reserve(std::size_t leaves) { m_leaves.reserve(leaves); }
  // Whether a walk over the box `low`..`high` of `broadphase` now can be answered from here.
  bool Covers(const TrackedBroadphase& broadphase, const btVector3& low, const btVector3& high) const;
  // As `broadphase.aabbTest(low, high, callback)`, for a box this walk covers.
  void AabbTest(const btVector3& low, const btVector3& high, btBroadphaseAabbCallback& callback) const;

 private:
  std::vector<Leaf> m_leaves;
  btDbvtVolume m_bounds = btDbvtVolume::FromMM(btVector3(0, 0, 0), btVector3(0, 0, 0));
  const TrackedBroadphase* m_broadphase = nullptr;
  std::uint64_t m_revision = 0;
  bool m_recorded = false;
};

}  // namespace engine
