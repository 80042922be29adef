#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayQuery.h"
#include "engine/physics/RecordedWalk.h"
#include "engine/physics/TrackedBroadphase.h"
#include "tests/physics/PhysicsTestScene.h"

// Walks of the broadphase other than Bullet's own must reach the same leaves in the same order: a
// recorded walk answering later box queries inside its box until the broadphase changes, and the
// ray query's walk over the ray's box.
namespace {

using engine::RecordedWalk;
using engine::TrackedBroadphase;
using Candidates = std::vector<const btBroadphaseProxy*>;

struct Collect final : btBroadphaseAabbCallback {
  Candidates* out = nullptr;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(proxy);
    return true;
  }
};

// A road of resting boxes (which the collision pass moves to the broadphase's fixed tree) and a
// few bodies on it in the dynamic tree.
class BulletRoad {
 public:
  BulletRoad() {
    world.setForceUpdateAllAabbs(false);  // as the engine's world: resting objects keep their boxes
    for (int z = 0; z < 40; ++z)
      for (int x = -2; x <= 2; ++x) Add(btVector3(1.0f * x, -0.25f, 1.0f * z), true);
    world.performDiscreteCollisionDetection();
    world.performDiscreteCollisionDetection();
    for (int i = 0; i < 6; ++i) bodies.push_back(&Add(btVector3(-1.5f + 0.6f * i, 0.6f, 9.0f + 0.7f * i), false));
    // Moved once, as riders are every step: the broadphase grows a moved leaf's box by a margin.
    for (btCollisionObject* body : bodies) Move(*body, btVector3(0, 0, 0.3f));
  }

  btCollisionObject& Add(const btVector3& at, bool resting) {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(&box);
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    if (resting) object->setActivationState(ISLAND_SLEEPING);  // never refreshed: it settles in the fixed tree
    world.addCollisionObject(object.get());
    objects.push_back(std::move(object));
    return *objects.back();
  }

  void Move(btCollisionObject& object, const btVector3& by) {
    btTransform pose = object.getWorldTransform();
    pose.setOrigin(pose.getOrigin() + by);
    object.setWorldTransform(pose);
    world.updateSingleAabb(&object);
  }

  Candidates Walk(const btVector3& low, const btVector3& high) {
    Candidates out;
    Collect collect;
    collect.out = &out;
    broadphase.aabbTest(low, high, collect);
    return out;
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  TrackedBroadphase broadphase{nullptr};
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape box{btVector3(0.5f, 0.25f, 0.5f)};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> bodies;
};

Candidates Replay(const RecordedWalk& walk, const btVector3& low, const btVector3& high) {
  Candidates out;
  Collect collect;
  collect.out = &out;
  walk.AabbTest(low, high, collect);
  return out;
}

TEST(RecordedWalkTest, AnswersBoxesInsideItAsTheirOwnWalksUntilTheBroadphaseChanges) {
  const btVector3 low(-1.6f, -0.6f, 8.4f), high(1.7f, 2.0f, 13.1f);
  struct Case {
    const char* name;
    btVector3 queryLow, queryHigh;
    std::function<void(BulletRoad&)> change;
    bool covered;
  };
  const btVector3 inLow(-0.9f, -0.1f, 9.3f), inHigh(0.4f, 1.2f, 11.2f);
  const Case cases[] = {
      {"the recorded box itself", low, high, nullptr, true},
      {"a box inside it on one of its faces", btVector3(-1.6f, 0.0f, 10.0f), btVector3(-0.2f, 1.0f, 11.0f), nullptr,
       true},
      {"a box well inside it", inLow, inHigh, nullptr, true},
      {"a box reaching out of it", btVector3(-0.9f, -0.1f, 12.0f), btVector3(0.4f, 1.2f, 13.2f), nullptr, false},
      {"a body moved within its leaf's grown box", inLow, inHigh,
       [](BulletRoad& road) { road.Move(*road.bodies[2], btVector3(0, 0, 0.01f)); }, true},
      {"a body moved out of its leaf's box", inLow, inHigh,
       [](BulletRoad& road) { road.Move(*road.bodies[2], btVector3(0, 0, 0.4f)); }, false},
      {"a body added", inLow, inHigh, [](BulletRoad& road) { road.Add(btVector3(0, 0.6f, 10.0f), false); }, false},
      {"a body removed", inLow, inHigh,
       [](BulletRoad& road) { road.world.removeCollisionObject(road.bodies[3]); }, false},
      {"a collision pass", inLow, inHigh, [](BulletRoad& road) { road.world.performDiscreteCollisionDetection(); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BulletRoad road;
    ASSERT_GT(road.broadphase.m_sets[btDbvtBroadphase::FIXED_SET].m_leaves, 100) << "the road rests in the fixed tree";
    RecordedWalk walk;
    walk.Record(road.broadphase, low, high);
    if (c.change) c.change(road);
    EXPECT_EQ(walk.Covers(road.broadphase, c.queryLow, c.queryHigh), c.covered);
    if (!c.covered) continue;
    const Candidates own = road.Walk(c.queryLow, c.queryHigh);
    EXPECT_GT(own.size(), 3u);
    EXPECT_EQ(Replay(walk, c.queryLow, c.queryHigh), own);
  }
}

TEST(RecordedWalkTest, AStaleRecordingWouldMissWhatCameSince) {
  // What the revision guards against: after an addition the recording no longer answers as a walk.
  BulletRoad road;
  const btVector3 low(-1.0f, -0.6f, 20.0f), high(1.0f, 2.0f, 22.0f);
  RecordedWalk walk;
  walk.Record(road.broadphase, low, high);
  const btCollisionObject& added = road.Add(btVector3(0, 0.6f, 21.0f), false);
  EXPECT_FALSE(walk.Covers(road.broadphase, low, high));
  const Candidates own = road.Walk(low, high);
  EXPECT_NE(std::find(own.begin(), own.end(), added.getBroadphaseHandle()), own.end());
  EXPECT_NE(Replay(walk, low, high), own);
}

// Every object the walk offers, none taken: the whole sequence a ray's walk reaches.
struct Offered final : btCollisionWorld::RayResultCallback {
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    seen->push_back(proxy);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult&, bool) override { return 1; }
  Candidates* seen = nullptr;
};

TEST(RayWalkTest, OffersWhatBulletsRayWalkOffersInItsOrder) {
  BulletRoad road;
  struct Ray {
    const char* name;
    btVector3 from, to;
  };
  std::vector<Ray> rays = {
      {"a ground probe on a seam", btVector3(0.5f, 0.0f, 10.5f), btVector3(0.5f, -0.1f, 10.5f)},
      {"a ground probe on a corner", btVector3(-0.5f, 0.0f, 9.5f), btVector3(-0.5f, -0.1f, 9.5f)},
      {"a ground probe from above the road", btVector3(0.2f, 0.05f, 12.3f), btVector3(0.2f, -0.05f, 12.3f)},
      {"along the road's top", btVector3(-3.0f, 0.0f, 10.0f), btVector3(3.0f, 0.0f, 10.0f)},
      {"along a seam, the length of the road", btVector3(1.5f, -0.1f, -1.0f), btVector3(1.5f, -0.1f, 41.0f)},
      {"aslant through the riders", btVector3(-2.0f, 2.0f, 8.0f), btVector3(2.0f, -0.3f, 14.0f)},
      {"upward from under the road", btVector3(0.1f, -2.0f, 20.0f), btVector3(0.1f, 3.0f, 20.0f)},
  };
  std::mt19937 random(11);
  std::uniform_real_distribution<float> x(-3.0f, 3.0f), y(-1.0f, 2.0f), z(-1.0f, 41.0f), step(-0.6f, 0.6f);
  for (int i = 0; i < 200; ++i) {
    const btVector3 from(x(random), y(random), z(random));
    const btScalar length = i % 4 == 0 ? 20 : 1;  // a quarter of them long
    rays.push_back({"random", from, from + btVector3(step(random), step(random), step(random)) * length});
  }
  std::size_t offered = 0;
  for (const Ray& ray : rays) {
    SCOPED_TRACE(ray.name);
    Candidates bullet, ours;
    Offered bulletWalk, ourWalk;
    bulletWalk.seen = &bullet;
    ourWalk.seen = &ours;
    road.world.rayTest(ray.from, ray.to, bulletWalk);
    engine::RayQuery::Cast(road.world, ray.from, ray.to, ourWalk);
    ASSERT_EQ(ours, bullet);
    offered += ours.size();
  }
  EXPECT_GT(offered, 100u) << "many rays cross the road or the riders";
}

class SharedOverlapWalkTest : public PhysicsTest {
 protected:
  engine::PhysicsWorld& Physics() { return GetEngine().GetPhysics(); }
};

TEST_F(SharedOverlapWalkTest, ABodyAndItsTriggerFindWhatTheirOwnWalksFind) {
  // Riders as the game makes them, a body and a wider trigger on one object, riding through
  // pickups and past posts; each step's pairs must be those each collider finds alone, by the
  // exact tests and by Bullet's contact test.
  MakeFloor();
  for (int i = 0; i < 12; ++i) {
    MakeBox("Pickup" + std::to_string(i), glm::vec3(-1.5f + 0.3f * (i % 10), 0.6f, 2.0f + 1.1f * i),
            glm::vec3(0.5f, 0.5f, 0.5f), glm::vec3(0, 15.0f * i, 0), 0, true);
    MakeBox("Post" + std::to_string(i), glm::vec3(1.6f - 0.25f * (i % 7), 0.8f, 2.5f + 1.3f * i),
            glm::vec3(0.3f, 1.6f, 0.3f));
  }
  std::vector<engine::Collider*> moving;
  engine::CapsuleCollider* rebuilt = nullptr;
  for (int i = 0; i < 5; ++i) {
    TestRider& rider = MakeRider("Rider" + std::to_string(i), glm::vec3(-1.2f + 0.6f * i, 0.08f, 0.5f * i));
    rider.velocity = glm::vec3(0.3f - 0.15f * i, 0.0f, 4.0f + 0.5f * i);
    auto* trigger = rider.GetGameObject().AddComponent<engine::CapsuleCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetCenter(glm::vec3(0, 1, 0));
    trigger->SetRadius(0.8f);
    trigger->SetHeight(2.0f);
    moving.push_back(rider.body);
    moving.push_back(trigger);
    rebuilt = trigger;
  }
  const std::uint64_t sharedBefore = Physics().QueryCounts().sharedWalkOverlapTests;
  std::size_t pairsSeen = 0;
  for (int step = 0; step < 60; ++step) {
    if (step == 30) {
      // Leaving the world and coming back (as a collider turned solid and back does) keeps the
      // object's colliders together.
      rebuilt->SetIsTrigger(false);
      rebuilt->SetIsTrigger(true);
    }
    Step();
    std::vector<engine::TriggerTracker::Pair> exact, bullet, pairs;
    for (engine::Collider* collider : moving) {
      Physics().TriggerPairs(*collider, pairs, true);
      exact.insert(exact.end(), pairs.begin(), pairs.end());
      Physics().TriggerPairs(*collider, pairs, false);
      bullet.insert(bullet.end(), pairs.begin(), pairs.end());
    }
    for (auto* found : {&exact, &bullet}) {
      std::sort(found->begin(), found->end());
      found->erase(std::unique(found->begin(), found->end()), found->end());
    }
    const auto& stepped = Physics().Triggers().Pairs();
    ASSERT_EQ(stepped, exact) << "step " << step;
    ASSERT_EQ(stepped, bullet) << "step " << step;
    pairsSeen += stepped.size();
  }
  EXPECT_GT(pairsSeen, 60u) << "the riders meet pickups, posts and each other";
  EXPECT_EQ(Physics().QueryCounts().sharedWalkOverlapTests - sharedBefore, 60u * moving.size())
      << "every step, each rider's two tests shared one walk";
}

}  // namespace
