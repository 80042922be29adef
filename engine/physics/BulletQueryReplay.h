#pragma once

#include <optional>
#include <vector>

#include "engine/physics/PhysicsQueryLog.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// The floor a running game's physics is measured against: it logs every Bullet call a physics
// world makes during a step and then issues the very same calls straight to Bullet, on the same
// Bullet world with plain callbacks, so the difference is what the engine adds (components, the
// hit and trigger bookkeeping, the syncing of transforms). For benchmarks only.
class BulletQueryReplay {
 public:
  explicit BulletQueryReplay(PhysicsWorld& world);
  BulletQueryReplay(const BulletQueryReplay&) = delete;
  BulletQueryReplay& operator=(const BulletQueryReplay&) = delete;
  ~BulletQueryReplay();

  // Call before the step to be measured.
  void Begin();
  // Issues the calls logged since Begin and returns the seconds Bullet took for them, Bullet's
  // own rigid-body step included as the world timed it. Nothing is issued, and nullopt returned,
  // when the step made or destroyed Bullet objects or shapes: the log's pointers may be stale.
  // The poses of what the calls moved are restored afterwards, outside the time.
  std::optional<double> Replay();
  const PhysicsQueryCounts& QueryCounts() const { return m_counts; }

 private:
  struct SavedPose;
  PhysicsWorld& m_world;
  PhysicsQueryLog m_log;
  PhysicsQueryCounts m_counts;
  std::vector<SavedPose> m_saved;
};

}  // namespace engine
