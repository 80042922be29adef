/*
 * Copies the leaves one tree walk reaches into a vector and replays them to callbacks. Record has
 * to come first, and AabbTest relies on the caller having had true from Covers for the same box,
 * since it checks neither itself.
 */
#include "engine/physics/RecordedWalk.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>

namespace engine {

void RecordedWalk::Record(const TrackedBroadphase& broadphase, const btVector3& low, const btVector3& high) {
  struct Recorder final : btDbvt::ICollide {
    std::vector<Leaf>* leaves = nullptr;
    void Process(const btDbvtNode* leaf) override {
      leaves->push_back({static_cast<btBroadphaseProxy*>(leaf->data), leaf->volume});
    }
  } recorder;
  recorder.leaves = &m_leaves;
  // Clearing keeps the vector's capacity, so room set aside by Reserve serves later walks too.
  m_leaves.clear();
  // Both trees, in the order the broadphase's own box test walks them.
  const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
  for (const btDbvt& tree : broadphase.m_sets) tree.collideTV(tree.m_root, bounds, recorder);
  m_bounds = bounds;
  m_broadphase = &broadphase;
  m_revision = broadphase.Revision();
  m_recorded = true;
}

bool RecordedWalk::Covers(const TrackedBroadphase& broadphase, const btVector3& low, const btVector3& high) const {
  // The address is compared as well as the revision, because two broadphases can have equal
  // counts.
  return m_recorded && m_broadphase == &broadphase && m_revision == broadphase.Revision() &&
         m_bounds.Contain(btDbvtVolume::FromMM(low, high));
}

void RecordedWalk::AabbTest(const btVector3& low, const btVector3& high, btBroadphaseAabbCallback& callback) const {
  if (low == m_bounds.Mins() && high == m_bounds.Maxs()) {  // the walk's own box: every leaf it reached
    for (const Leaf& leaf : m_leaves) callback.process(leaf.proxy);
    return;
  }
  const btDbvtVolume bounds = btDbvtVolume::FromMM(low, high);
  // With 2..4 asked on one axis, a leaf at 3..5 is passed on and one at 6..7 is skipped.
  for (const Leaf& leaf : m_leaves)
    if (Intersect(leaf.volume, bounds)) callback.process(leaf.proxy);
}

}  // namespace engine
