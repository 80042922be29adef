#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/scene/GameObject.h"
#include "riders/RiderMotion.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using engine::Physics;

class RiderLeanTest : public PhysicsTest {};

// A computer rider hands its ground probe to the lean so that the lean's own ground ray is not
// cast twice: the bike must end up posed exactly as when the lean casts that ray itself, and a
// probe that met something off the ground layers must not stand in for it.
TEST_F(RiderLeanTest, AGroundProbeStandsInForTheLeansRayOnlyWhenItMetTheGround) {
  constexpr int kGround = 0;
  constexpr int kOther = 5;
  struct Case {
    const char* name;
    glm::vec3 groundTilt;  // degrees
    bool sheetOffTheGroundLayers;  // a thin sheet just below the rider, on another layer
  } cases[] = {
      {"flat road", glm::vec3(0.0f), false},
      {"tilted board", glm::vec3(-20.0f, 0.0f, 0.0f), false},
      {"sheet above a tilted board", glm::vec3(-20.0f, 0.0f, 0.0f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* ground = &MakeBox("Ground", glm::vec3(0, -1.0f, 0), glm::vec3(6, 0.2f, 6), c.groundTilt, kGround)
                                      .GetGameObject();
    engine::GameObject* sheet = nullptr;
    if (c.sheetOffTheGroundLayers)
      sheet = &MakeBox("Sheet", glm::vec3(0, 0.9f, 0), glm::vec3(2, 0.02f, 2), glm::vec3(0), kOther).GetGameObject();
    engine::GameObject* rider = engine::GameObject::Create("Rider");
    rider->GetTransform().SetPosition(glm::vec3(0, c.sheetOffTheGroundLayers ? 0.95f : -0.85f, 0));
    Step();

    engine::RaycastHit probe;
    ASSERT_TRUE(Physics::Raycast(rider->GetTransform().Position(), glm::vec3(0, -1, 0), 0.1f,
                                 Physics::kDefaultRaycastLayers, probe));
    EXPECT_EQ(&probe.collider->GetGameObject(), c.sheetOffTheGroundLayers ? sheet : ground);

    engine::GameObject* probed = engine::GameObject::Create("ProbedBike");
    engine::GameObject* cast = engine::GameObject::Create("CastBike");
    for (int frame = 0; frame < 5; ++frame) {
      RiderMotion::Lean(*probed, rider->GetTransform(), true, 1 << kGround, 0.0f, 0.0f, false, 30.0f, kStep, &probe);
      RiderMotion::Lean(*cast, rider->GetTransform(), true, 1 << kGround, 0.0f, 0.0f, false, 30.0f, kStep);
    }
    const glm::quat a = probed->GetTransform().Rotation();
    const glm::quat b = cast->GetTransform().Rotation();
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
    if (c.groundTilt != glm::vec3(0.0f)) {
      EXPECT_GT(std::abs(b.x), 0.01f) << "the bike tips toward the board's slope";
    }

    for (engine::GameObject* object : {ground, sheet, rider, probed, cast})
      if (object) engine::GameObject::DestroyImmediate(object);
  }
}

}  // namespace
