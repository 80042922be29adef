#include "engine/physics/BulletQueryReplay.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

class BulletQueryReplayTest : public PhysicsTest {
 protected:
  struct Outcome {
    std::vector<glm::vec3> poses;  // both riders' feet and the crate, every step
    engine::PhysicsQueryCounts world;     // what the world answered in the steps replayed
    engine::PhysicsQueryCounts replayed;  // what the replay issued
    int skipped = 0;
  };

  // Two riders, one driving into a wall and through a trigger band, and a crate falling onto
  // the floor, lifted back up once on the way; at `addAt` a collider joins the world mid-run.
  Outcome Ride(bool replay, int addAt) {
    RestartEngine(engine::EngineSettings{.seed = 1});
    MakeFloor();
    MakeBox("Wall", glm::vec3(2, 1, 6), glm::vec3(1, 2, 1));
    MakeBox("Band", glm::vec3(0, 0.5f, 3), glm::vec3(20, 1, 1), glm::vec3(0.0f), 0, true);
    TestRider& left = MakeRider("Left", glm::vec3(-2, 0.1f, 0));
    TestRider& right = MakeRider("Right", glm::vec3(2, 0.1f, 0));
    left.velocity = glm::vec3(0, 0, 5);
    right.velocity = glm::vec3(0, 0, 5);
    engine::BoxCollider& crate = MakeBox("Crate", glm::vec3(0, 3, 4), glm::vec3(0.5f));
    crate.GetGameObject().AddComponent<engine::Rigidbody>();

    engine::PhysicsWorld& physics = GetEngine().GetPhysics();
    std::optional<engine::BulletQueryReplay> floor;
    if (replay) floor.emplace(physics);
    Outcome outcome;
    for (int step = 0; step < 80; ++step) {
      if (floor) floor->Begin();
      if (step == addAt) MakeBox("Late", glm::vec3(-6, 0.5f, 20), glm::vec3(1));
      // Set by hand, then moved on by the rigid-body step: the replay poses it back in between.
      if (step == 10) crate.GetTransform().SetPosition(glm::vec3(0, 3, 4));
      const engine::PhysicsQueryCounts before = physics.QueryCounts();
      Step();
      const engine::PhysicsQueryCounts& after = physics.QueryCounts();
      if (floor) {
        if (floor->Replay()) {
          outcome.world.rays += after.rays - before.rays;
          outcome.world.sweeps += after.sweeps - before.sweeps;
          outcome.world.overlapTests += after.overlapTests - before.overlapTests;
        } else {
          ++outcome.skipped;
        }
      }
      outcome.poses.push_back(left.GetTransform().Position());
      outcome.poses.push_back(right.GetTransform().Position());
      outcome.poses.push_back(crate.GetTransform().Position());
    }
    if (floor) outcome.replayed = floor->QueryCounts();
    return outcome;
  }
};

TEST_F(BulletQueryReplayTest, IssuesTheStepsQueriesAgainAndLeavesTheWorldAsItWas) {
  const Outcome plain = Ride(false, -1);
  const Outcome replayed = Ride(true, 40);
  // The crate fell and the right rider met the wall, so the steps did real work.
  ASSERT_LT(plain.poses[3 * 79 + 2].y, 1.0f);
  ASSERT_LT(plain.poses[3 * 79 + 1].z, 6.0f);

  // Only the step in which a collider joined is left out: its logged pointers may be stale.
  EXPECT_EQ(replayed.skipped, 1);
  EXPECT_GT(replayed.world.sweeps, 0u);
  EXPECT_GT(replayed.world.overlapTests, 0u);
  EXPECT_EQ(replayed.replayed.sweeps, replayed.world.sweeps);
  EXPECT_EQ(replayed.replayed.rays, replayed.world.rays);
  EXPECT_EQ(replayed.replayed.overlapTests, replayed.world.overlapTests);

  // Replaying moves objects back to where they were mid-step; afterwards all is restored, so
  // the run goes on exactly as without it (the late box stands far off, touching nothing).
  ASSERT_EQ(replayed.poses.size(), plain.poses.size());
  for (std::size_t i = 0; i < plain.poses.size(); ++i) ASSERT_EQ(replayed.poses[i], plain.poses[i]) << "entry " << i;
}

}  // namespace
