#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using engine::ForceMode;
using engine::Rigidbody;

// Calls a function in every FixedUpdate of its object.
class EachStep : public engine::Component {
 public:
  void FixedUpdate() override {
    if (action) action();
  }
  std::function<void()> action;
};

class RigidbodyTest : public PhysicsTest {
 protected:
  Rigidbody& MakeBall(const glm::vec3& position, float mass = 1.0f, bool gravity = true) {
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    ball->GetTransform().SetPosition(position);
    ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* body = ball->AddComponent<Rigidbody>();
    body->SetMass(mass);
    body->SetUseGravity(gravity);
    body->SetAngularDrag(0.0f);
    return *body;
  }
};

TEST_F(RigidbodyTest, AVelocityCarriesTheBodyAndItsPoseIsWrittenBack) {
  Rigidbody& body = MakeBall(glm::vec3(0), 1.0f, false);
  body.SetVelocity(glm::vec3(3, 0, -1));
  Step(50);  // one second
  const glm::vec3 at = body.GetTransform().Position();
  EXPECT_NEAR(at.x, 3.0f, 1e-3f);
  EXPECT_NEAR(at.z, -1.0f, 1e-3f);
  EXPECT_NEAR(body.GetVelocity().x, 3.0f, 1e-5f);
}

TEST_F(RigidbodyTest, AContinuousForceAcceleratesByForceOverMass) {
  Rigidbody& body = MakeBall(glm::vec3(0), 2.0f, false);
  auto* push = body.GetGameObject().AddComponent<EachStep>();
  push->action = [&] { body.AddForce(glm::vec3(4, 0, 0)); };
  Step(50);
  // a = 2 for one second; the position follows the step-wise (semi-implicit) integration.
  EXPECT_NEAR(body.GetVelocity().x, 2.0f, 1e-4f);
  const float dt = kStep;
  EXPECT_NEAR(body.GetTransform().Position().x, 2.0f * dt * dt * 50.0f * 51.0f / 2.0f, 1e-3f);
}

TEST_F(RigidbodyTest, InstantForceModesChangeTheVelocityAtOnce) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after a push of 6 on a body of mass 3
  } cases[] = {{ForceMode::Impulse, 2.0f}, {ForceMode::VelocityChange, 6.0f}};
  for (const Case& c : cases) {
    Rigidbody& body = MakeBall(glm::vec3(0), 3.0f, false);
    body.AddForce(glm::vec3(0, 0, 6), c.mode);
    EXPECT_NEAR(body.GetVelocity().z, c.expected, 1e-5f);
    engine::GameObject::DestroyImmediate(&body.GetGameObject());
  }
}

TEST_F(RigidbodyTest, GravityDropsItOntoTheFloorWhereItRestsUntilTheFloorGoes) {
  engine::BoxCollider& floor = MakeFloor();
  Rigidbody& body = MakeBall(glm::vec3(0, 3, 0));
  Step(150);
  EXPECT_NEAR(body.GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(body.GetVelocity().y, 0.0f, 0.05f);
  Step(150);
  EXPECT_TRUE(body.IsSleeping()) << "at rest long enough to sleep";
  floor.SetEnabled(false);
  Step(25);
  EXPECT_LT(body.GetTransform().Position().y, 0.0f) << "woken when its support went";
}

// A still body never queries the broadphase again, so the pieces made around it (a track is
// hundreds in one frame, entered as a batch) must find it themselves.
TEST_F(RigidbodyTest, AStillBodyIsPushedOutOfScenerySpawnedIntoIt) {
  for (int count : {1, 200}) {
    SCOPED_TRACE(count);
    Rigidbody& body = MakeBall(glm::vec3(0, 0, 1000.0f * count), 1.0f, false);
    Step(3);
    for (int i = 0; i < count; ++i)
      MakeBox("Piece" + std::to_string(i), glm::vec3(0, -0.4f, 1000.0f * count + 4.0f * (i - count / 2)), glm::vec3(1));
    Step(10);
    EXPECT_GT(body.GetTransform().Position().y, 0.05f) << "pushed up out of the box it overlapped";
  }
}

// The world's pools of contacts are sized for a race; a pile bigger than that still lands.
TEST_F(RigidbodyTest, MoreRestingBodiesThanThePoolsHoldAllLand) {
  MakeFloor();
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 400; ++i)
    bodies.push_back(&MakeBall(glm::vec3(-9.0f + 1.1f * static_cast<float>(i % 17), 1.0f, -9.0f + 1.1f * static_cast<float>(i / 17))));
  Step(100);
  for (const Rigidbody* body : bodies) ASSERT_NEAR(body->GetTransform().Position().y, 0.5f, 0.02f);
}

// Bodies made in one frame enter the broadphase together, unpaired unless they are few beside
// the loose bodies already there, and still bodies never look for pairs themselves: whatever
// they were made into must still push them out, whether it came with them or had settled long
// before. The bodies of each case stay for the next ones.
TEST_F(RigidbodyTest, StillBodiesMadeInABatchArePushedOutOfSceneryAndEachOther) {
  struct Case {
    const char* name;
    int bodies;
    bool sceneryFirst;  // the scenery made and settled steps before the bodies
  } cases[] = {{"one body, settled scenery", 1, true},
               {"a batch, settled scenery", 100, true},
               {"a batch with its scenery", 100, false},
               {"a few among many loose bodies, settled scenery", 2, true},
               {"a few among many loose bodies, with their scenery", 2, false}};
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z += 1000.0f;
    const auto makeScenery = [&] {
      for (int i = 0; i < c.bodies; ++i) MakeBox("Ground", glm::vec3(0, -0.5f, z + 4.0f * i), glm::vec3(3, 1, 3));
    };
    if (c.sceneryFirst) {
      makeScenery();
      Step(5);
    }
    std::vector<Rigidbody*> sunk, piled;
    for (int i = 0; i < c.bodies; ++i) {
      sunk.push_back(&MakeBall(glm::vec3(-0.5f, 0.3f, z + 4.0f * i), 1.0f, false));
      // Two balls overlapping each other, clear of the ground.
      piled.push_back(&MakeBall(glm::vec3(1.0f, 2.0f, z + 4.0f * i), 1.0f, false));
      piled.push_back(&MakeBall(glm::vec3(1.0f, 2.6f, z + 4.0f * i), 1.0f, false));
    }
    if (!c.sceneryFirst) makeScenery();
    Step(10);
    for (int i = 0; i < c.bodies; ++i) {
      EXPECT_GT(sunk[i]->GetTransform().Position().y, 0.35f) << "ball " << i << " pushed up out of the ground";
      const float apart = piled[2 * i + 1]->GetTransform().Position().y - piled[2 * i]->GetTransform().Position().y;
      EXPECT_GT(apart, 0.7f) << "pair " << i << " pushed apart";
    }
  }
}

TEST_F(RigidbodyTest, AKinematicBodyIgnoresVelocityAndGravityAndFollowsItsTransform) {
  Rigidbody& body = MakeBall(glm::vec3(0, 5, 0));
  body.SetIsKinematic(true);
  body.AddForce(glm::vec3(100, 0, 0));
  Step(20);
  EXPECT_EQ(body.GetTransform().Position(), glm::vec3(0, 5, 0));
  body.GetTransform().SetPosition(glm::vec3(2, 5, 0));
  Step();
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(glm::vec3(2, 10, 0), glm::vec3(0, -1, 0), 10.0f, engine::Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f) << "the body is where its transform went";

  body.SetIsKinematic(false);
  Step(25);
  EXPECT_LT(body.GetTransform().Position().y, 4.0f) << "falls once dynamic";
  body.SetIsKinematic(true);
  const glm::vec3 held = body.GetTransform().Position();
  Step(10);
  EXPECT_EQ(body.GetTransform().Position(), held);
  EXPECT_EQ(body.GetVelocity(), glm::vec3(0.0f));
  body.SetIsKinematic(false);
  EXPECT_EQ(body.GetVelocity(), glm::vec3(0.0f)) << "made dynamic again it starts at rest";
}

TEST_F(RigidbodyTest, ColliderCentresAreOffsetsOnTheBody) {
  engine::GameObject* object = engine::GameObject::Create("Lump");
  object->GetTransform().SetPosition(glm::vec3(0, 5, 0));
  auto* sphere = object->AddComponent<engine::SphereCollider>();
  sphere->SetCenter(glm::vec3(1, 0, 0));
  auto* body = object->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(glm::vec3(1, 10, 0), glm::vec3(0, -1, 0), 10.0f, engine::Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_EQ(sphere->GetAttachedRigidbody(), body);
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f);
  // Without its body the collider stands on its own, where it was.
  body->SetEnabled(false);
  EXPECT_EQ(sphere->GetAttachedRigidbody(), nullptr);
  ASSERT_TRUE(engine::Physics::Raycast(glm::vec3(1, 10, 0), glm::vec3(0, -1, 0), 10.0f, engine::Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, sphere);
}

}  // namespace

// A ragdoll part: a kinematic body on a child of the rider, its collider off until the fall. It
// rides along untouched by the world and must come loose where the rider has it by then, on the
// layer its object has by then, however often it switches.
TEST_F(RigidbodyTest, AKinematicBodyWithoutCollidersComesLooseWhereItsObjectIsNow) {
  engine::GameObject* rider = engine::GameObject::Create("Rider");
  engine::GameObject* part = engine::GameObject::Create("Part");
  part->GetTransform().SetParent(&rider->GetTransform());
  part->GetTransform().SetLocalPosition(glm::vec3(0, 1, 0));
  auto* collider = part->AddComponent<engine::SphereCollider>();
  collider->SetRadius(0.5f);
  collider->SetEnabled(false);
  auto* body = part->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  constexpr int kPartLayer = 9;
  for (float z : {10.0f, 25.0f}) {
    SCOPED_TRACE(z);
    for (int i = 1; i <= 10; ++i) {
      rider->GetTransform().SetPosition(glm::vec3(0, 4, z * static_cast<float>(i) / 10.0f));
      Step();
    }
    engine::RaycastHit hit;
    EXPECT_FALSE(engine::Physics::Raycast(glm::vec3(0, 10, z), glm::vec3(0, -1, 0), 20.0f, engine::Physics::kAllLayers, hit))
        << "an inert part is hit by nothing";
    part->SetLayer(kPartLayer);

    body->SetIsKinematic(false);
    collider->SetEnabled(true);
    ASSERT_TRUE(engine::Physics::Raycast(glm::vec3(0, 10, z), glm::vec3(0, -1, 0), 20.0f, 1 << kPartLayer, hit));
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-4f) << "loose at the pose the rider gave it, on its new layer";
    Step(10);
    const glm::vec3 at = part->GetTransform().Position();
    EXPECT_NEAR(at.z, z, 1e-4f);
    EXPECT_LT(at.y, 5.0f) << "and falls from there";

    // Back on the rider, as after a reset.
    body->SetIsKinematic(true);
    collider->SetEnabled(false);
    part->SetLayer(0);
    part->GetTransform().SetLocalPosition(glm::vec3(0, 1, 0));
  }
}
