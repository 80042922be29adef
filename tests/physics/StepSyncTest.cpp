#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using engine::Physics;
using engine::RaycastHit;

// A row of static boxes along +z, one every 4 units from z = 10, for rays cast along the row.
class StepSyncTest : public PhysicsTest {
 protected:
  static constexpr int kBoxes = 50;

  void SetUp() override {
    for (int i = 0; i < kBoxes; ++i)
      boxes.push_back(&MakeBox("Box" + std::to_string(i), glm::vec3(0, 0, 10.0f + 4.0f * i), glm::vec3(1)));
    Step();
  }

  std::uint64_t TransformsSynced() { return GetEngine().GetPhysics().QueryCounts().transformsSynced; }

  // The first collider a ray from the origin along +z meets on `mask`, or nullptr.
  engine::Collider* FirstAlongZ(int mask = Physics::kAllLayers, float* distance = nullptr) {
    RaycastHit hit;
    if (!Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 1000.0f, mask, hit)) return nullptr;
    if (distance) *distance = hit.distance;
    return hit.collider;
  }

  std::vector<engine::BoxCollider*> boxes;
};

TEST_F(StepSyncTest, AStepSyncsNothingWhileNothingMoves) {
  const std::uint64_t before = TransformsSynced();
  Step(10);
  EXPECT_EQ(TransformsSynced(), before);
  EXPECT_EQ(FirstAlongZ(), boxes.front());
}

TEST_F(StepSyncTest, WhatGameCodeChangesReachesTheWorldAtTheNextStepAndNothingElseIsSynced) {
  engine::BoxCollider* last = nullptr;
  struct Case {
    const char* what;
    std::function<void()> change;
    int mask;              // of the ray that sees the change
    int expectedBox;       // which box it meets first
    float expectedDistance;
  } cases[] = {
      {"moved closer", [this] { boxes[30]->GetTransform().SetPosition(glm::vec3(0, 0, 5)); },
       Physics::kAllLayers, 30, 4.5f},
      {"scaled", [this] { boxes[30]->GetTransform().SetLocalScale(glm::vec3(1, 1, 3)); },
       Physics::kAllLayers, 30, 3.5f},
      {"put on another layer", [this] { boxes[40]->GetGameObject().SetLayer(7); }, 1 << 7, 40,
       169.5f},
      {"moved by its parent",
       [this] {
         engine::GameObject* holder = engine::GameObject::Create("Holder");
         boxes[45]->GetTransform().SetParent(&holder->GetTransform());
         Step();
         holder->GetTransform().SetPosition(glm::vec3(0, 0, -188));  // box 45 was at z = 190
       },
       Physics::kAllLayers, 45, 1.5f},
      {"moved twice through two parents since the last step",
       [this] {
         engine::GameObject* outer = engine::GameObject::Create("Outer");
         engine::GameObject* inner = engine::GameObject::Create("Inner", &outer->GetTransform());
         boxes[20]->GetTransform().SetParent(&inner->GetTransform());
         Step();
         inner->GetTransform().SetLocalPosition(glm::vec3(0, 0, -40));
         outer->GetTransform().SetPosition(glm::vec3(0, 0, -48));  // box 20 was at z = 90
       },
       Physics::kAllLayers, 20, 1.5f},
  };
  for (const Case& c : cases) {
    c.change();
    const std::uint64_t before = TransformsSynced();
    Step();
    EXPECT_EQ(TransformsSynced() - before, 1u) << c.what << ": only the changed collider's transform";
    float distance = 0.0f;
    EXPECT_EQ(FirstAlongZ(c.mask, &distance), boxes[c.expectedBox]) << c.what;
    EXPECT_NEAR(distance, c.expectedDistance, 1e-2f) << c.what;
    last = boxes[c.expectedBox];
  }
  // Destroyed while its change waits for the step: the step neither syncs nor meets it.
  boxes[30]->GetTransform().SetPosition(glm::vec3(0, 0, 2));
  engine::GameObject::DestroyImmediate(&boxes[30]->GetGameObject());
  const std::uint64_t before = TransformsSynced();
  Step();
  EXPECT_EQ(TransformsSynced(), before);
  EXPECT_EQ(FirstAlongZ(), last) << "box 45, 1.5 away, is the nearest one left";
}

// A track's pieces are made together in one frame and enter the broadphase as a batch at the
// next step or query; whatever happens to one before then must hold when it enters (a layer
// change, as for every collider, at the next step).
TEST_F(StepSyncTest, CollidersMadeSinceTheLastStepAreMetByTheNextQueryAsTheyStandThen) {
  constexpr int kNone = -1;
  struct Case {
    const char* what;
    std::function<void(engine::BoxCollider&)> change;  // to the nearest of the fresh row
    int mask;         // of the ray
    int before;       // which of the row the ray meets before the next step (kNone: nothing)
    int after;        // and after it
    bool firstGone;   // the change destroyed it
  } cases[] = {
      {"as made", [](engine::BoxCollider&) {}, Physics::kAllLayers, 0, 0, false},
      {"moved behind the rest", [](engine::BoxCollider& box) { box.GetTransform().SetPosition(glm::vec3(0, 0, 9.5f)); },
       Physics::kAllLayers, 1, 1, false},
      {"put on another layer", [](engine::BoxCollider& box) { box.GetGameObject().SetLayer(6); }, 1 << 6, kNone, 0,
       false},
      {"put on another layer, seen from the old one",
       [](engine::BoxCollider& box) { box.GetGameObject().SetLayer(6); }, 1 << 0, 0, 1, false},
      {"destroyed", [](engine::BoxCollider& box) { engine::GameObject::DestroyImmediate(&box.GetGameObject()); },
       Physics::kAllLayers, 1, 1, true},
      {"disabled", [](engine::BoxCollider& box) { box.SetEnabled(false); }, Physics::kAllLayers, 1, 1, false},
      {"made part of a body and freed again",
       [](engine::BoxCollider& box) {
         auto* body = box.GetGameObject().AddComponent<engine::Rigidbody>();
         body->SetIsKinematic(true);
         engine::GameObject::DestroyImmediate(body);
       },
       Physics::kAllLayers, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Many at once in a row, as a track's are, all nearer than the boxes made before.
    std::vector<engine::BoxCollider*> row;
    for (int i = 0; i < 40; ++i)
      row.push_back(&MakeBox("Fresh" + std::to_string(i), glm::vec3(0, 0, 5.0f + 0.1f * i), glm::vec3(0.05f)));
    auto expected = [&](int index) -> engine::Collider* { return index == kNone ? nullptr : row[index]; };
    c.change(*row.front());
    EXPECT_EQ(FirstAlongZ(c.mask), expected(c.before)) << c.what << ", before a step";
    Step();
    EXPECT_EQ(FirstAlongZ(c.mask), expected(c.after)) << c.what << ", after a step";
    for (std::size_t i = c.firstGone ? 1 : 0; i < row.size(); ++i)
      engine::GameObject::DestroyImmediate(&row[i]->GetGameObject());
    Step();
    EXPECT_EQ(FirstAlongZ(), boxes.front()) << c.what << ": the row is gone";
  }
}

TEST_F(StepSyncTest, ABodyTheStepMovesCarriesTheCollidersOfItsChildren) {
  engine::GameObject* crate = engine::GameObject::Create("Crate");
  crate->GetTransform().SetPosition(glm::vec3(3, 10, 0));
  crate->AddComponent<engine::BoxCollider>();
  crate->AddComponent<engine::Rigidbody>();
  engine::GameObject* flag = engine::GameObject::Create("Flag", &crate->GetTransform());
  flag->GetTransform().SetLocalPosition(glm::vec3(0, 2, 0));
  engine::BoxCollider* flagBox = flag->AddComponent<engine::BoxCollider>();
  Step(30);
  const float crateY = crate->GetTransform().Position().y;
  ASSERT_LT(crateY, 9.0f) << "falling";
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(glm::vec3(3, crateY + 5.0f, 0), glm::vec3(0, -1, 0), 10.0f, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, flagBox);
  EXPECT_NEAR(hit.point.y, crateY + 2.5f, 1e-3f) << "the child's box rode down with the body";
}

}  // namespace
