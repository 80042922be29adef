/*
 * Casts rays into small hand-built scenes and compares the reported collider, distance, point and
 * normal with values worked out from the shapes. Scenery comes from the fixture's MakeBox or from
 * game objects given colliders directly. A collider whose transform is moved after it was added
 * needs a Step() before the cast, while one added to an already placed object is queried straight
 * away. Expected distances come from face positions, so resizing or moving a shape means reworking
 * the numbers beside it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/ProceduralMesh.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using engine::Physics;
using engine::RaycastHit;

class RaycastTest : public PhysicsTest {};

TEST_F(RaycastTest, TheLayerMaskPicksWhichCollidersTheRayMeets) {
  // The boxes are 2 units deep, so their front faces stand 1 unit before their centres: 5 - 1 = 4
  // here and 10 - 1 = 9 for the far one. They share the ray's line, so only the mask can let the
  // far box be the hit.
  engine::BoxCollider& near = MakeBox("Near", glm::vec3(0, 0, 5), glm::vec3(2), glm::vec3(0), 3);
  engine::BoxCollider& far = MakeBox("Far", glm::vec3(0, 0, 10), glm::vec3(2), glm::vec3(0), 9);
  struct Case {
    int mask;
    engine::Collider* expected;
    float distance;
  } cases[] = {
      {Physics::kAllLayers, &near, 4.0f},
      {1 << 9, &far, 9.0f},
      {(1 << 3) | (1 << 9), &near, 4.0f},
      {1 << 4, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    // The direction has length 2 on purpose: the expected distances stay 4 and 9, so distance is
    // measured in world units and not in multiples of the direction.
    const bool found = Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 2), 100.0f, c.mask, hit);
    EXPECT_EQ(found, c.expected != nullptr) << "mask " << c.mask;
    // After a miss there is no hit to inspect; a wrong miss has already been reported by the check
    // above.
    if (!found) continue;
    EXPECT_EQ(hit.collider, c.expected) << "mask " << c.mask;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
    // The normal points back towards the ray's origin, against the direction of travel.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }
  RaycastHit hit;
  // The nearest face is at 4, so a reach of 3.9 stops just short of it even with every layer
  // allowed.
  EXPECT_FALSE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 3.9f, Physics::kAllLayers, hit)) << "out of reach";
}

TEST_F(RaycastTest, ReportsTheSurfaceNormalOfASlope) {
  // A slab tilted up by 30 degrees about x; its top faces up and back.
  MakeBox("Slope", glm::vec3(0, 0, 0), glm::vec3(4, 0.2f, 6), glm::vec3(-30, 0, 0));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10.0f, Physics::kAllLayers, hit));
  const float a = glm::radians(30.0f);
  EXPECT_NEAR(hit.normal.x, 0.0f, 1e-4f);
  // Turning the up vector by -30 degrees about x gives (0, cos 30, -sin 30), about (0, 0.866,
  // -0.5).
  EXPECT_NEAR(hit.normal.y, std::cos(a), 1e-4f);
  EXPECT_NEAR(hit.normal.z, -std::sin(a), 1e-4f);
  // Half the slab's thickness is 0.1 along its normal, but the ray crosses it vertically, which
  // stretches it to 0.1 / cos 30, about 0.1155. The distance from y = 5 is then about 4.8845.
  EXPECT_NEAR(hit.point.y, 0.1f / std::cos(a), 1e-4f) << "the top face over the slab's centre";
  EXPECT_NEAR(hit.distance, 5.0f - 0.1f / std::cos(a), 1e-4f);
}

TEST_F(RaycastTest, AWedgeMeshColliderGivesItsSlopeNormal) {
  engine::GameObject* ramp = engine::GameObject::Create("Ramp");
  ramp->GetTransform().SetPosition(glm::vec3(0, 0.5f, 0));
  auto* mesh = ramp->AddComponent<engine::MeshCollider>();
  mesh->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Wedge(glm::vec3(2, 1, 4))));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(glm::vec3(0, 5, 1), glm::vec3(0, -1, 0), 10.0f, Physics::kAllLayers, hit));
  // The slope runs along (0, 1, 4), and (0, 4, -1) is perpendicular to it: 4 - 4 = 0.
  const glm::vec3 slope = glm::normalize(glm::vec3(0, 4, -1));
  // For unit vectors a dot product within 1e-4 of 1 allows an angle of about 0.8 degrees.
  EXPECT_NEAR(glm::dot(hit.normal, slope), 1.0f, 1e-4f);
  // The slope passes through the mesh's origin, so local height at z = 1 is 0.25, and the object's
  // own 0.5 is added.
  EXPECT_NEAR(hit.point.y, 0.75f, 1e-4f) << "the slope rises 1 over 4: three quarters up at z = 1";
  EXPECT_EQ(hit.collider, mesh);
}

TEST_F(RaycastTest, TriggersAreMetOnlyWhenAsked) {
  // The trigger stands in front of the wall, so it would be the nearest hit if the default query
  // did not pass through it.
  engine::BoxCollider& volume = MakeBox("Volume", glm::vec3(0, 0, 5), glm::vec3(2), glm::vec3(0), 0, true);
  engine::BoxCollider& wall = MakeBox("Wall", glm::vec3(0, 0, 10), glm::vec3(2));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, &wall);
  ASSERT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f, Physics::kAllLayers, hit,
                               engine::QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, &volume);
}

TEST_F(RaycastTest, ADisabledColliderIsNotHitUntilEnabledAgain) {
  engine::BoxCollider& box = MakeBox("Box", glm::vec3(0, 0, 5), glm::vec3(2));
  EXPECT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f));
  // No Step() separates these switches from the casts, so they must take effect at once.
  box.SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f));
  box.SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f));
  box.GetGameObject().SetActive(false);
  EXPECT_FALSE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f)) << "an inactive object's collider is out";
  // Made active again first, so that the final miss can only come from the destruction.
  box.GetGameObject().SetActive(true);
  engine::GameObject::Destroy(&box.GetGameObject());
  Step();
  EXPECT_FALSE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f));
}

TEST_F(RaycastTest, CollidersFollowTheirTransformScaleIncludedAtTheNextStep) {
  engine::BoxCollider& box = MakeBox("Box", glm::vec3(0, 0, 5), glm::vec3(1));
  box.GetTransform().SetPosition(glm::vec3(0, 0, 8));
  box.GetTransform().SetLocalScale(glm::vec3(1, 1, 4));
  // The centre is scaled with the box: 0.25 * 4 = 1, which puts the world centre at z = 9. With a
  // half depth of 2 the box spans 7 to 11.
  box.SetCenter(glm::vec3(0, 0, 0.25f));  // a quarter of the local box: one unit once scaled
  Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), 100.0f, Physics::kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 8.0f + 1.0f - 2.0f, 1e-4f);
  const engine::Bounds bounds = box.GetBounds();
  EXPECT_NEAR(bounds.min.z, 7.0f, 1e-3f);
  EXPECT_NEAR(bounds.max.z, 11.0f, 1e-3f);
}

TEST_F(RaycastTest, ARayStartingInsideAColliderDoesNotHitIt) {
  MakeBox("Around", glm::vec3(0), glm::vec3(2));
  engine::GameObject* ball = engine::GameObject::Create("Ball");
  ball->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  ball->GetTransform().SetPosition(glm::vec3(0, 0, 5));
  engine::GameObject* pill = engine::GameObject::Create("Pill");
  pill->AddComponent<engine::CapsuleCollider>()->SetDirection(2);
  pill->GetTransform().SetPosition(glm::vec3(0, 0, 10));
  Step();  // the moved colliders follow at the step
  struct Case {
    glm::vec3 origin;
    const char* expected;
  } cases[] = {
      {glm::vec3(0), "Ball"},            // inside the box
      {glm::vec3(0, 0, 5), "Pill"},      // inside the ball
      {glm::vec3(0, 0, 9.5f), nullptr},  // inside the capsule
  };
  // Each origin lies inside one collider, and the expected name is the next one along +z. Nothing
  // stands beyond the capsule, so its row is a miss.
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = Physics::Raycast(c.origin, glm::vec3(0, 0, 1), 100.0f, Physics::kAllLayers, hit);
    EXPECT_EQ(found, c.expected != nullptr) << c.origin.z;
    // Both conditions are needed: an unexpected hit has a null name, which must not reach the
    // string comparison.
    if (found && c.expected) {
      EXPECT_EQ(hit.collider->GetGameObject().GetName(), c.expected);
    }
  }
}

TEST_F(RaycastTest, ARayStartingJustAboveTheGroundMeetsIt) {
  // A rider's ground probe from feet that the character body keeps a skin's width above the road.
  engine::BoxCollider& road = MakeBox("Road", glm::vec3(0, -0.5f, 0), glm::vec3(4, 1, 20));
  MakeBox("Ramp", glm::vec3(10, 0, 0), glm::vec3(4, 1, 20), glm::vec3(-10, 0, 0));
  // Half the ramp's height, 0.5, measured vertically through the tilt: about 0.5077.
  const float rampTop = 0.5f / std::cos(glm::radians(10.0f));  // over the ramp's centre
  const struct {
    glm::vec3 origin;
    float distance;
  } cases[] = {
      {glm::vec3(0.3f, 0.002f, 1), 0.002f},
      {glm::vec3(-1, 0.0005f, -3), 0.0005f},
      {glm::vec3(0, 0.009f, 0), 0.009f},
      {glm::vec3(0, 0.08f, 0), 0.08f},
      {glm::vec3(10, rampTop + 0.002f, 0), 0.002f},
  };
  for (const auto& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, glm::vec3(0, -1, 0), 0.1f, Physics::kAllLayers, hit)) << c.origin.y;
    // The tolerance must stay well under the smallest gap tested, 0.0005, or a distance of zero
    // would pass.
    EXPECT_NEAR(hit.distance, c.distance, 1e-5f) << c.origin.y;
  }
  // From the bottom of a rider's own capsule: the capsule is left behind, the road met.
  TestRider& rider = MakeRider("Rider", glm::vec3(1, 0.002f, 5));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(rider.GetTransform().Position(), glm::vec3(0, -1, 0), 0.1f, Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, &road);
  EXPECT_NEAR(hit.distance, 0.002f, 1e-5f);
}

TEST_F(RaycastTest, ABodysHitNamesThePartTheRayMet) {
  // A kinematic cart: a box part ahead of a ramp mesh part, one compound in the world.
  engine::GameObject* cart = engine::GameObject::Create("Cart");
  cart->GetTransform().SetPosition(glm::vec3(0, 0, 10));
  cart->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
  auto* box = cart->AddComponent<engine::BoxCollider>();
  box->SetSize(glm::vec3(1));
  // In the world the box spans z 5.5 to 6.5 and the ramp z 8 to 12, so the downward and upward
  // rays each cross one part only, and the ray along z reaches the box first.
  box->SetCenter(glm::vec3(0, 0, -4));
  auto* ramp = cart->AddComponent<engine::MeshCollider>();
  ramp->SetMesh(std::make_shared<engine::Mesh>(engine::ProceduralMesh::Wedge(glm::vec3(2, 1, 4))));
  struct Case {
    const char* what;
    glm::vec3 origin, direction;
    engine::Collider* expected;
  } cases[] = {
      {"the box from above", glm::vec3(0, 5, 6), glm::vec3(0, -1, 0), box},
      {"the ramp's slope from above", glm::vec3(0, 5, 10.5f), glm::vec3(0, -1, 0), ramp},
      {"the ramp's floor from below", glm::vec3(0.5f, -5, 9), glm::vec3(0, 1, 0), ramp},
      {"the box before the ramp along the row", glm::vec3(0, 0, 0), glm::vec3(0, 0, 1), box},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, 20.0f, Physics::kAllLayers, hit)) << c.what;
    // Both parts belong to one Rigidbody, so the hit has to name the collider that was struck and
    // not just the body.
    EXPECT_EQ(hit.collider, c.expected) << c.what;
  }
}

}  // namespace
