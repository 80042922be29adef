/*
 * Puts riders carrying a CharacterController into small scenes of boxes and checks where the body
 * ends up, how fast it goes and what it reports touching. The usual course is to build the scene,
 * let the rider settle for a few steps, set its velocity and step on. The rider logs its feet,
 * velocity and grounded state per step in parallel lists, so a test notes the list size before a
 * phase and indexes from there. Contacts arrive through probes that write to one shared journal.
 * The expected numbers rest on a body radius of 0.5, a skin of 0.08 and a step of 0.02 s.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/physics/PhysicsTestScene.h"

namespace {

using engine::CharacterController;

// The gap the body keeps from what it meets, and so part of nearly every expected position: feet
// rest at 0.08 over a floor at 0, and a wall stops the centre 0.5 + 0.08 short of its face. It has
// to equal the skin the riders are really given.
constexpr float kSkin = 0.08f;

class CharacterControllerTest : public PhysicsTest {};

// Reads points[from] before looping, so `from` must be a valid index; callers take the list's size
// first and then step at least once.
float Lowest(const std::vector<glm::vec3>& points, std::size_t from) {
  float low = points[from].y;
  for (std::size_t i = from; i < points.size(); ++i) low = std::min(low, points[i].y);
  return low;
}

float Highest(const std::vector<glm::vec3>& points, std::size_t from) {
  float high = points[from].y;
  for (std::size_t i = from; i < points.size(); ++i) high = std::max(high, points[i].y);
  return high;
}

TEST_F(CharacterControllerTest, SettlesOntoTheFloorAndDrivesAlongItWithoutSinkingOrBouncing) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.5f, 0));
  Step(30);  // falls 0.5 and comes to rest
  ASSERT_TRUE(rider.body->IsGrounded());
  const float restY = rider.GetTransform().Position().y;
  EXPECT_NEAR(restY, kSkin, 0.01f) << "rests a skin width above the floor";
  // A short ray down from its feet (on its own capsule) meets the floor, not the body.
  engine::RaycastHit below;
  ASSERT_TRUE(engine::Physics::Raycast(rider.GetTransform().Position(), glm::vec3(0, -1, 0), 0.1f,
                                       engine::Physics::kDefaultRaycastLayers, below));
  EXPECT_EQ(below.collider->GetGameObject().GetName(), "Floor");

  rider.velocity = glm::vec3(0, 0, 6);
  // The next step's entry will land at this index, so everything from here on belongs to the drive
  // and the fall before it is left out.
  const std::size_t driveStart = rider.feet.size();
  Step(100);
  for (std::size_t i = driveStart; i < rider.feet.size(); ++i) {
    EXPECT_TRUE(rider.grounded[i]) << "step " << i;
    EXPECT_NEAR(rider.velocities[i].z, 6.0f, 1e-3f) << "step " << i;
    EXPECT_NEAR(rider.velocities[i].y, 0.0f, 1e-3f) << "step " << i;
  }
  // Lowest and highest are both held to a tenth of a millimetre of the rest height, which catches
  // slow sinking as well as a single hop that the final position would not show.
  EXPECT_NEAR(Lowest(rider.feet, driveStart), restY, 1e-4f);
  EXPECT_NEAR(Highest(rider.feet, driveStart), restY, 1e-4f);
  // 100 steps of 0.02 s at 6 units a second make 12, so no step lost any forward travel to the
  // floor.
  EXPECT_NEAR(rider.GetTransform().Position().z, 12.0f, 1e-3f);

  // Standing still keeps it grounded too.
  rider.velocity = glm::vec3(0.0f);
  Step(5);
  EXPECT_TRUE(rider.body->IsGrounded());
  EXPECT_NEAR(rider.GetTransform().Position().y, restY, 1e-4f);
  EXPECT_EQ(rider.body->GetVelocity(), glm::vec3(0.0f));
}

TEST_F(CharacterControllerTest, SlidesAlongAWallItDrivesIntoAtAnAngle) {
  MakeFloor();
  engine::BoxCollider& wall = MakeBox("Wall", glm::vec3(2.5f, 1, 15), glm::vec3(1, 2, 50));  // inner face at x = 2
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  AddProbe(rider.GetGameObject(), "rider");
  Step(10);
  rider.velocity = glm::vec3(4, 0, 4);
  Step(100);
  // Moving 4 a second in x, the body reaches the wall in under 20 steps and slides for the rest.
  // Its centre should stop at 2 - 0.5 - 0.08 = 1.42; the two bounds allow 1.415 to 1.46, which
  // still leaves at least half the skin.
  const glm::vec3 feet = rider.GetTransform().Position();
  // Within a skin of the wall (a slanted approach can end a little closer), never in it.
  EXPECT_GE(feet.x, 2.0f - 0.5f - kSkin - 0.005f);
  EXPECT_LE(feet.x, 2.0f - 0.5f - 0.5f * kSkin);
  // Along the wall it keeps the whole forward speed.
  EXPECT_NEAR(rider.velocities.back().z, 4.0f, 1e-3f);
  EXPECT_NEAR(rider.velocities.back().x, 0.0f, 1e-3f);
  EXPECT_TRUE(rider.body->IsGrounded());
  EXPECT_TRUE(rider.body->GetCollisionFlags() & engine::kCollisionSides);
  EXPECT_THAT(journal, ::testing::Contains("rider hit Wall"));
  const auto& hits = rider.GetComponent<ReportProbe>()->hits;
  // The probe's list holds floor contacts too, so the wall's first entry is searched for by
  // collider. Its normal points from the wall back at the rider, towards -x.
  auto wallHit = std::find_if(hits.begin(), hits.end(), [&](const auto& h) { return h.collider == &wall; });
  ASSERT_NE(wallHit, hits.end());
  EXPECT_NEAR(wallHit->normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(wallHit->point.x, 2.0f, 1e-2f);
}

// Riding into another rider's side is a side contact whatever point along the two upright
// bodies' overlap the contact is reported at; counted as ground, it would hold a rider in the air
// against its neighbour.
TEST_F(CharacterControllerTest, PressingAgainstAnUprightBodysSideIsNeverGround) {
  // Each height offset shifts how the two upright bodies overlap, and with it where along their
  // sides the contact may be reported.
  for (const float rise : {0.0f, 0.25f, -0.25f, 0.6f}) {
    SCOPED_TRACE(rise);
    TestRider& still = MakeRider("Other", glm::vec3(1.3f, 5.0f + rise, 0));
    // With gravity off for both and no floor in the scene, the neighbour is the only thing that
    // could make the rider count as grounded.
    still.gravity = 0.0f;
    engine::GameObject* other = &still.GetGameObject();
    TestRider& rider = MakeRider("Rider", glm::vec3(0, 5.0f, 0));
    rider.gravity = 0.0f;
    rider.velocity = glm::vec3(2, 0, 0);
    int pressed = 0;
    for (int step = 0; step < 30; ++step) {
      Step();
      const int flags = rider.body->GetCollisionFlags();
      // The gap across is 1.3 - 1.0 = 0.3, or 0.22 less the skin, closed at 0.04 a step in about
      // six steps. Those approach steps have no side contact and are skipped; the count afterwards
      // proves that the checks below did run.
      if (!(flags & engine::kCollisionSides)) continue;
      ++pressed;
      EXPECT_FALSE(flags & engine::kCollisionBelow) << "step " << step;
      EXPECT_FALSE(flags & engine::kCollisionAbove) << "step " << step;
    }
    EXPECT_GT(pressed, 10) << "it reached the other body and kept pressing";
    EXPECT_FALSE(rider.body->IsGrounded());
    // Both riders go at once, because the next round places its own in almost the same spots and
    // would otherwise start overlapping them.
    engine::GameObject::DestroyImmediate(other);
    engine::GameObject::DestroyImmediate(&rider.GetGameObject());
  }
}

TEST_F(CharacterControllerTest, AThinBoxStopsItAtTwentyUnitsPerSecond) {
  MakeFloor();
  MakeBox("Sheet", glm::vec3(0, 1, 5), glm::vec3(4, 2, 0.02f));  // front face at z = 4.99
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  Step(10);
  rider.velocity = glm::vec3(0, 0, 20);
  Step(50);
  // A step covers 0.4, twenty times the sheet's thickness, yet the centre must halt at 4.99 - 0.5
  // - 0.08 = 4.41. That takes about 12 steps, so the remaining ones press against the sheet and
  // must not work through it.
  EXPECT_NEAR(rider.GetTransform().Position().z, 4.99f - 0.5f - kSkin, 0.01f);
  EXPECT_NEAR(rider.velocities.back().z, 0.0f, 1e-3f);
}

// A slope angle and whether the body should get up it. The cases used place the limit somewhere
// between 30 and 60 degrees.
struct RampCase {
  float degrees;
  bool climbs;
};

class RampTest : public CharacterControllerTest, public ::testing::WithParamInterface<RampCase> {};

// A slab tilted up by `degrees`, its surface rising from the floor at z = 3.
TEST_P(RampTest, ClimbsSlopesUpToTheLimitAndNoSteeper) {
  const RampCase ramp = GetParam();
  MakeFloor();
  const float radians = glm::radians(ramp.degrees);
  const float length = 8.0f;
  const float thickness = 0.4f;
  // The slab's top face passes through (z = 3, y = 0) and rises along +z.
  const glm::vec3 along(0, std::sin(radians), std::cos(radians));
  // The top face's normal, at right angles to `along`. The box is placed by its centre, so the
  // next line goes from the foot of the slope half the length along the face and half the
  // thickness back under it: at 10 degrees that gives about y = 0.50, z = 6.97.
  const glm::vec3 up(0, std::cos(radians), -std::sin(radians));
  const glm::vec3 center = glm::vec3(0, 0, 3) + along * (0.5f * length) - up * (0.5f * thickness);
  // The angle is negated because a positive turn about x would lower the +z end instead of raising
  // it.
  MakeBox("Ramp", center, glm::vec3(6, thickness, length), glm::vec3(-ramp.degrees, 0, 0));
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  Step(10);
  rider.velocity = glm::vec3(0, 0, 3);
  Step(120);
  const glm::vec3 feet = rider.GetTransform().Position();
  if (ramp.climbs) {
    EXPECT_GT(feet.z, 5.0f);
    EXPECT_GT(feet.y, (feet.z - 3.0f) * std::tan(radians) - 0.2f) << "rides up the slope";
  } else {
    // The round bottom meets a steep face before the feet reach its foot: with radius 0.5 touching
    // both floor and a 60 degree slope, the centre is 0.5 * tan(30°), about 0.29, short of z = 3,
    // and the skin adds to that.
    EXPECT_LT(feet.z, 3.0f);
    EXPECT_LT(feet.y, 0.3f) << "no higher than a step";
  }
}

INSTANTIATE_TEST_SUITE_P(Slopes, RampTest,
                         ::testing::Values(RampCase{10.0f, true}, RampCase{30.0f, true}, RampCase{60.0f, false},
                                           RampCase{75.0f, false}));

// A ledge height and whether the body should step onto it; the cases bracket the step offset
// between 0.25 and 0.5.
struct StepCase {
  float height;
  bool climbs;
};

class StepTest : public CharacterControllerTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StepsUpLedgesNoHigherThanTheStepOffset) {
  const StepCase ledge = GetParam();
  MakeFloor();
  MakeBox("Ledge", glm::vec3(0, ledge.height * 0.5f, 10), glm::vec3(6, ledge.height, 10));  // near face at z = 5
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  Step(10);
  rider.velocity = glm::vec3(0, 0, 5);
  Step(100);
  const glm::vec3 feet = rider.GetTransform().Position();
  if (ledge.climbs) {
    // Unhindered, 100 steps at 5 a second cover 10 units, so passing z = 8 shows it was not held
    // at the face at z = 5.
    EXPECT_GT(feet.z, 8.0f);
    EXPECT_NEAR(feet.y, ledge.height + kSkin, 0.01f);
    EXPECT_TRUE(rider.body->IsGrounded());
  } else {
    // Stopped at the face; lowered back beside it, the gap to it may close to nothing.
    EXPECT_GE(feet.z, 5.0f - 0.5f - kSkin - 0.01f);
    // Together with the line above this allows 4.41 to 4.5: from a full skin and a little slack
    // before the face up to touching it, but not into it.
    EXPECT_LE(feet.z, 5.0f - 0.5f + 1e-4f);
    EXPECT_NEAR(feet.y, kSkin, 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(Ledges, StepTest,
                         ::testing::Values(StepCase{0.05f, true}, StepCase{0.25f, true}, StepCase{0.5f, false}));

TEST_F(CharacterControllerTest, LandsAfterAJumpWithoutBouncingAndTheLaunchIsNotPulledDown) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  rider.velocity = glm::vec3(0, 0, 6);
  Step(20);
  ASSERT_TRUE(rider.body->IsGrounded());
  const float restY = rider.GetTransform().Position().y;

  rider.launch = 5.0f;
  const std::size_t jumpStep = rider.feet.size();
  Step(1);
  // The launch step must rise by the full 5 * 0.02 = 0.1. Gravity taken off in that step, or a
  // pull back to the floor just below, would show up here.
  EXPECT_NEAR(rider.feet[jumpStep].y - restY, 5.0f * kStep, 1e-4f) << "the whole launch, no snapping";
  EXPECT_FALSE(rider.grounded[jumpStep]);
  Step(100);

  // Finds the first grounded step after take-off. The bound ends the search if the body never
  // lands, and the assertion after it then fails before the index is used.
  std::size_t landing = jumpStep;
  while (landing < rider.grounded.size() && !rider.grounded[landing]) ++landing;
  ASSERT_LT(landing, rider.grounded.size()) << "it comes down";
  // Up and down again takes 2 * 5 / 9.81 = 1.02 s, about 51 steps, with three either way for
  // stepping. The peak is 25 / (2 * 9.81), about 1.27 above rest, hence the check for more than 1.
  EXPECT_NEAR(landing - jumpStep, 2 * 5.0f / 9.81f / kStep, 3) << "a ballistic flight";
  EXPECT_GT(Highest(rider.feet, jumpStep), restY + 1.0f);
  // Every step from the landing on must stay grounded at rest height, so even one small bounce
  // fails.
  for (std::size_t i = landing; i < rider.feet.size(); ++i) {
    EXPECT_TRUE(rider.grounded[i]) << "step " << i;
    EXPECT_NEAR(rider.feet[i].y, restY, 1e-3f) << "step " << i;
  }
  EXPECT_NEAR(rider.velocities.back().z, 6.0f, 1e-3f);
}

// Two boxes end to end, differing in height or spacing. The name becomes the test's suffix, so it
// must be unique and made of letters, digits or underscores.
struct SeamCase {
  const char* name;
  float secondTop;  // top of the second box relative to the first
  float gap;
};

class SeamTest : public CharacterControllerTest, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(SeamTest, DrivesOverTheEdgeBetweenTwoBoxesWithoutSnagging) {
  const SeamCase seam = GetParam();
  MakeBox("First", glm::vec3(0, -0.5f, 0), glm::vec3(6, 1, 10));  // top at y = 0, ends at z = 5
  // Being 10 long and centred at 10 + gap, its near face is at 5 + gap, for example 5.05 for the
  // small gap.
  MakeBox("Second", glm::vec3(0, -0.5f + seam.secondTop, 10 + seam.gap), glm::vec3(6, 1, 10));
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, -3));
  Step(10);
  rider.velocity = glm::vec3(0, 0, 6);
  const std::size_t start = rider.feet.size();
  Step(120);  // crosses z = 5 at about step 40
  for (std::size_t i = start + 1; i < rider.feet.size(); ++i) {
    EXPECT_NEAR(rider.velocities[i].z, 6.0f, 1e-3f) << "step " << i;
    EXPECT_TRUE(rider.grounded[i]) << "step " << i;
  }
  // The drive covers 120 * 0.12 = 14.4, from z = -3 to 11.4, so it ends on the second box and must
  // rest on that one's top: 0.02 + 0.08 = 0.10 for the higher one.
  EXPECT_NEAR(rider.GetTransform().Position().y, seam.secondTop + kSkin, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Seams, SeamTest,
                         ::testing::Values(SeamCase{"Flush", 0.0f, 0.0f}, SeamCase{"SmallGap", 0.0f, 0.05f},
                                           SeamCase{"SlightlyHigher", 0.02f, 0.0f},
                                           SeamCase{"SlightlyLower", -0.02f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterControllerTest, ReportsEachColliderTouchedInAMoveOnceWithTheContact) {
  MakeFloor();
  engine::BoxCollider& wall = MakeBox("Wall", glm::vec3(0, 1, 3.5f), glm::vec3(6, 2, 1));  // face at z = 3
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  ReportProbe& probe = AddProbe(rider.GetGameObject(), "rider");
  Step(10);
  rider.velocity = glm::vec3(0, 0, 10);
  // Contacts from settling are dropped, so the counts below cover exactly the 30 driven steps.
  probe.hits.clear();
  journal.clear();
  Step(30);
  // Every step touches the floor; the steps that reach the wall touch it too, once each.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "rider hit Floor"), 30);
  // At 0.2 a step the body gets to 3 - 0.5 - 0.08 = 2.42 in the 13th step, leaving about 18 steps
  // against the wall. More than 30 would mean that some step reported it twice.
  const auto wallHits = std::count(journal.begin(), journal.end(), "rider hit Wall");
  EXPECT_GE(wallHits, 10);
  EXPECT_LE(wallHits, 30);
  const engine::ControllerColliderHit& first =
      *std::find_if(probe.hits.begin(), probe.hits.end(), [&](const auto& h) { return h.collider == &wall; });
  EXPECT_EQ(first.controller, rider.body);
  // The hit's object is the one that was touched, not the rider's own.
  EXPECT_EQ(&first.GetGameObject(), &wall.GetGameObject());
  EXPECT_NEAR(first.normal.z, -1.0f, 1e-3f);
  EXPECT_NEAR(first.point.z, 3.0f, 1e-2f);
  EXPECT_NEAR(first.moveDirection.z, 1.0f, 1e-3f);
  EXPECT_GT(first.moveLength, 0.0f);
  EXPECT_LE(first.moveLength, 10.0f * kStep + 0.7f);  // the step up and down adds to the path
}

TEST_F(CharacterControllerTest, ADisabledColliderIsNeitherMetNorReported) {
  MakeFloor();
  engine::BoxCollider& wall = MakeBox("Wall", glm::vec3(0, 1, 3.5f), glm::vec3(6, 2, 1));
  engine::BoxCollider& band = MakeBox("Band", glm::vec3(0, 1, 6), glm::vec3(6, 2, 1), glm::vec3(0), 0, true);
  AddProbe(band.GetGameObject(), "band");
  wall.SetEnabled(false);
  band.SetEnabled(false);
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  AddProbe(rider.GetGameObject(), "rider");
  rider.velocity = glm::vec3(0, 0, 6);
  Step(60);
  // 60 steps at 6 a second reach 7.2, beyond the wall and also beyond the band, which ends at 6.5,
  // so both disabled colliders were really crossed.
  EXPECT_GT(rider.GetTransform().Position().z, 6.5f) << "drove through where the wall was";
  for (const std::string& line : journal) EXPECT_THAT(line, ::testing::EndsWith("Floor")) << "nothing but the floor reported";
}

TEST_F(CharacterControllerTest, DisabledItLeavesTheWorldAndMoveDoesNothing) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  Step(5);
  engine::RaycastHit hit;
  // The ray runs at height 1, clear of the floor, so the body is all it can meet. The same ray
  // after disabling must therefore find nothing.
  ASSERT_TRUE(engine::Physics::Raycast(glm::vec3(0, 1, -5), glm::vec3(0, 0, 1), 10, engine::Physics::kAllLayers, hit));
  EXPECT_EQ(hit.collider, rider.body);

  rider.body->SetEnabled(false);
  const glm::vec3 before = rider.GetTransform().Position();
  rider.velocity = glm::vec3(0, 0, 6);
  Step(10);
  // Exact equality: while disabled the body neither drives nor drops by gravity, although the
  // rider still has its velocity set.
  EXPECT_EQ(rider.GetTransform().Position(), before);
  EXPECT_FALSE(engine::Physics::Raycast(glm::vec3(0, 1, -5), glm::vec3(0, 0, 1), 10, engine::Physics::kAllLayers));

  rider.body->SetEnabled(true);
  Step(10);
  EXPECT_GT(rider.GetTransform().Position().z, before.z + 0.5f);
}

TEST_F(CharacterControllerTest, OtherBodiesBlockItUnlessTheirLayersDoNotCollide) {
  MakeFloor();
  TestRider& front = MakeRider("Front", glm::vec3(0, 0.1f, 3));
  TestRider& back = MakeRider("Back", glm::vec3(0, 0.1f, 0));
  // Sharing one layer lets the single call for 12 against 12 further down switch off just the
  // contact between these two.
  front.GetGameObject().SetLayer(12);
  back.GetGameObject().SetLayer(12);
  Step(5);
  back.velocity = glm::vec3(0, 0, 5);
  Step(30);
  // Two radii and a skin keep the centres 1.08 apart, so it halts at 1.92; unblocked, 30 steps at
  // 0.1 would have brought it to 3. Once let through, another 30 steps take it to about 4.9.
  EXPECT_NEAR(back.GetTransform().Position().z, 3.0f - 1.0f - kSkin, 0.02f);

  engine::Physics::IgnoreLayerCollision(12, 12);
  Step(30);
  EXPECT_GT(back.GetTransform().Position().z, 4.0f) << "passes through once the layers ignore each other";
}

TEST_F(CharacterControllerTest, ATeleportByTransformIsWhereTheNextMoveStarts) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, 0.1f, 0));
  Step(10);
  rider.GetTransform().SetPosition(glm::vec3(3, 0.1f, 20));
  Step(10);
  const glm::vec3 feet = rider.GetTransform().Position();
  // No velocity was set, so any drift in x or z would mean that the move started from a position
  // remembered from before the teleport.
  EXPECT_NEAR(feet.x, 3.0f, 1e-4f);
  EXPECT_NEAR(feet.z, 20.0f, 1e-4f);
  EXPECT_NEAR(feet.y, kSkin, 0.01f);
  EXPECT_TRUE(rider.body->IsGrounded());
}

TEST_F(CharacterControllerTest, ABodyPlacedPartlyInsideTheFloorStepsOutOfIt) {
  MakeFloor();
  // The feet start 0.2 below the floor's top, so the very first moves begin in overlap and must
  // get out while also driving forward.
  TestRider& rider = MakeRider("Rider", glm::vec3(0, -0.2f, 0));
  rider.velocity = glm::vec3(0, 0, 3);
  Step(20);
  EXPECT_NEAR(rider.GetTransform().Position().y, kSkin, 0.02f);
  EXPECT_GT(rider.GetTransform().Position().z, 0.5f) << "and drives on";
  EXPECT_TRUE(rider.body->IsGrounded());
}

// Riders are cloned standing on the ground and may not move sideways for a while; the body must
// still end up a skin width above it, where a short ray down from the feet meets the floor.
TEST_F(CharacterControllerTest, ABodyThatOnlySettlesRestsASkinWidthAboveTheFloor) {
  MakeFloor();
  // Touching, just above, well inside the skin, and slightly sunk in: each start is lower than the
  // rest height, so the body has to be raised to it, not merely stopped from falling.
  const float starts[] = {0.0f, 0.002f, 0.03f, -0.01f};
  for (std::size_t i = 0; i < std::size(starts); ++i) {
    SCOPED_TRACE("placed at y " + std::to_string(starts[i]));
    // The riders stay in the scene together; set 2 apart with a radius of 0.5, they have a gap of
    // 1 between them and cannot affect each other.
    TestRider& rider = MakeRider("Rider" + std::to_string(i), glm::vec3(-8.0f + 2.0f * i, starts[i], 0));
    Step(10);
    EXPECT_TRUE(rider.body->IsGrounded());
    EXPECT_NEAR(rider.GetTransform().Position().y, kSkin, 0.01f);
    engine::RaycastHit below;
    // The ray is 0.1 long against a skin of 0.08, so it finds the floor with only 0.02 to spare; a
    // body resting much higher would miss it.
    EXPECT_TRUE(engine::Physics::Raycast(rider.GetTransform().Position(), glm::vec3(0, -1, 0), 0.1f,
                                         engine::Physics::kDefaultRaycastLayers, below));
  }
}

// A light loose part that ends up overlapping a body (a parcel thrown alongside a rider) is the
// rigid-body step's to push out: stepping the body out of it instead lets the part shove the body
// sideways, step after step, for as long as it keeps pace with it.
TEST_F(CharacterControllerTest, ALooseBodyKeepingPaceAgainstItsSideDoesNotShoveIt) {
  MakeFloor();
  TestRider& rider = MakeRider("Rider", glm::vec3(0, kSkin, 0));
  Step(5);
  // The box spans x from 0.45 to 0.95 and the rider's side is at 0.5, so they start 0.05 into each
  // other.
  engine::BoxCollider& parcel = MakeBox("Parcel", glm::vec3(0.7f, 0.9f, 0.0f), glm::vec3(0.5f));
  auto* body = parcel.GetGameObject().AddComponent<engine::Rigidbody>();
  body->SetMass(0.6f);
  body->SetUseGravity(false);
  // The same speed as the rider, and no gravity, so the parcel keeps level with its side instead
  // of falling behind or dropping away.
  body->SetVelocity(glm::vec3(0, 0, 6));
  rider.velocity = glm::vec3(0, 0, 6);
  Step(50);
  // A push of even a fraction of a millimetre per step would add up past this limit over 50 steps.
  EXPECT_NEAR(rider.GetTransform().Position().x, 0.0f, 1e-3f) << "rides on along its line";
  EXPECT_NEAR(rider.GetTransform().Position().z, 6.0f, 1e-2f);
}

}  // namespace
