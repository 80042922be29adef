#include "engine/physics/TrackedBroadphase.h"

namespace engine {

btBroadphaseProxy* TrackedBroadphase::createProxy(const btVector3& low, const btVector3& high, int shapeType,
                                                  void* user, int group, int mask, btDispatcher* dispatcher) {
  ++m_revision;
  return btDbvtBroadphase::createProxy(low, high, shapeType, user, group, mask, dispatcher);
}

void TrackedBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  ++m_revision;
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void TrackedBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
                                btDispatcher* dispatcher) {
  const auto* leafProxy = static_cast<const btDbvtProxy*>(proxy);
  const btDbvtNode* leaf = leafProxy->leaf;
  const btDbvtVolume before = leaf->volume;
  const bool fixed = leafProxy->stage == STAGECOUNT;
  btDbvtBroadphase::setAabb(proxy, low, high, dispatcher);
  // A box that stays inside its leaf's grown box changes neither tree: most of a body's moves.
  if (fixed || leafProxy->leaf != leaf || NotEqual(before, leaf->volume)) ++m_revision;
}

void TrackedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  ++m_revision;  // moves resting leaves to the fixed tree and rebalances both
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void TrackedBroadphase::resetPool(btDispatcher* dispatcher) {
  ++m_revision;
  btDbvtBroadphase::resetPool(dispatcher);
}

}  // namespace engine
