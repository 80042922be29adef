#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestScene.h"

// A move's sweeps test the candidates gathered for its region; they must answer exactly as the
// full broadphase walk does, and fall back to it wherever the region cannot.
namespace {

using engine::SweepHit;

class MoveRegionTest : public PhysicsTest {
 protected:
  // Road pieces meeting at seams, a tilted board, a wall, a post and another rider's body.
  void MakeScenery() {
    for (int i = 0; i < 4; ++i) MakeBox("Road" + std::to_string(i), glm::vec3(0, -0.5f, 2.0f * i), glm::vec3(4, 1, 2));
    MakeBox("Board", glm::vec3(0.8f, 0.15f, 3.0f), glm::vec3(1, 0.3f, 1.5f), glm::vec3(-15, 20, 0));
    MakeBox("Wall", glm::vec3(2.3f, 1, 3), glm::vec3(0.6f, 2, 6));
    MakeBox("Post", glm::vec3(-1.2f, 0.8f, 4.5f), glm::vec3(0.3f, 1.6f, 0.3f), glm::vec3(0, 30, 0));
    other = &MakeRider("Other", glm::vec3(-0.9f, 0.08f, 2.2f));
  }

  engine::CharacterController& Body() {
    rider = &MakeRider("Rider", glm::vec3(0.2f, 0.08f, 3.0f));
    return *rider->body;
  }

  TestRider* rider = nullptr;
  TestRider* other = nullptr;
};

bool Same(bool a, const SweepHit& x, bool b, const SweepHit& y) {
  return a == b && (!a || (x.collider == y.collider && x.distance == y.distance && x.point == y.point &&
                           x.normal == y.normal));
}

TEST_F(MoveRegionTest, SweepsInsideTheRegionAnswerAsTheWholeBroadphaseDoes) {
  MakeScenery();
  engine::CharacterController& body = Body();
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  const glm::vec3 start = world.ShapePosition(body);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> offset(-0.6f, 0.6f);
  std::uniform_real_distribution<float> length(-1.2f, 1.2f);
  int hits = 0, inside = 0;
  for (int i = 0; i < 400; ++i) {
    // Up, down, sideways and slanted, from near the start; the longer ones leave the region.
    const glm::vec3 from = start + glm::vec3(offset(random), offset(random), offset(random));
    glm::vec3 motion(0.0f);
    switch (i % 4) {
      case 0: motion.y = length(random); break;
      case 1: motion = glm::vec3(length(random), 0, length(random)); break;
      default: motion = glm::vec3(length(random), length(random), length(random)); break;
    }
    world.BeginMoveRegion(body, 0.7f);
    const std::uint64_t regionBefore = world.QueryCounts().regionSweeps;
    SweepHit inRegion, walked;
    const bool hitInRegion = world.Sweep(body, from, from + motion, inRegion);
    inside += static_cast<int>(world.QueryCounts().regionSweeps - regionBefore);
    world.EndMoveRegion();
    const bool hitWalked = world.Sweep(body, from, from + motion, walked);
    ASSERT_TRUE(Same(hitInRegion, inRegion, hitWalked, walked)) << "sweep " << i;
    hits += hitWalked ? 1 : 0;
  }
  EXPECT_GT(hits, 100);
  EXPECT_GT(inside, 100) << "most sweeps stay inside";
  EXPECT_LT(inside, 400) << "some leave it and walk the broadphase";
}

TEST_F(MoveRegionTest, EndsWhenTheWorldChangesOrTheBodyMoves) {
  MakeFloor();
  engine::CharacterController& body = Body();
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  const glm::vec3 start = world.ShapePosition(body);
  const glm::vec3 up = start + glm::vec3(0, 1.0f, 0);

  // A ceiling made after the region was gathered is still met.
  world.BeginMoveRegion(body, 1.5f);
  engine::BoxCollider& ceiling = MakeBox("Ceiling", start + glm::vec3(0, 1.6f, 0), glm::vec3(2, 0.2f, 2));
  SweepHit hit;
  const std::uint64_t regionBefore = world.QueryCounts().regionSweeps;
  ASSERT_TRUE(world.Sweep(body, start, up, hit));
  EXPECT_EQ(hit.collider, static_cast<engine::Collider*>(&ceiling));
  EXPECT_EQ(world.QueryCounts().regionSweeps, regionBefore) << "the region ended with the change";

  // Nor is one destroyed meanwhile offered to a sweep.
  world.BeginMoveRegion(body, 1.5f);
  engine::GameObject::DestroyImmediate(&ceiling.GetGameObject());
  EXPECT_FALSE(world.Sweep(body, start, up, hit));

  // The body's own move ends it: its box in the broadphase is no longer the one gathered around.
  world.BeginMoveRegion(body, 1.5f);
  world.MoveCollider(body, start + glm::vec3(0, 0, 5));
  const std::uint64_t afterMove = world.QueryCounts().regionSweeps;
  world.Sweep(body, start, up, hit);
  EXPECT_EQ(world.QueryCounts().regionSweeps, afterMove);
}

}  // namespace
