#pragma once

#include <cstdint>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace engine {

// Bullet's broadphase, counting the changes to its trees. A walk of the trees reaches leaves in an
// order the trees alone fix, so what one walk found answers later queries exactly for as long as
// `Revision()` stays the same: every call that can change a tree bumps it.
class TrackedBroadphase final : public btDbvtBroadphase {
 public:
  explicit TrackedBroadphase(btOverlappingPairCache* pairs) : btDbvtBroadphase(pairs) {}

  std::uint64_t Revision() const { return m_revision; }

  btBroadphaseProxy* createProxy(const btVector3& low, const btVector3& high, int shapeType, void* user, int group,
                                 int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& low, const btVector3& high,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void resetPool(btDispatcher* dispatcher) override;

 private:
  std::uint64_t m_revision = 0;
};

}  // namespace engine
