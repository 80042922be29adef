/*
 * Compares the engine's own overlap answers with reference ones. Distances from a segment to a box
 * are tested alone first, since a capsule is a segment with a radius round it. After that one
 * round trigger at a time is put into a world, a step brings that world up to date, and the same
 * question is asked twice: with the exact tests allowed, then with Bullet alone. A table holds
 * chosen contacts and near misses, and random poses fill in between them. A counter read round the
 * first question shows whether the exact tests answered, since two answers from Bullet would agree
 * without proving anything.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SegmentBoxDistance.h"
#include "engine/physics/SphereCollider.h"
#include "tests/physics/PhysicsTestScene.h"

// The step's trigger overlap tests decide capsules, spheres and boxes without Bullet's narrow phase
// where they can; Bullet's own contactTest, over the same world, is what they must agree with.
namespace {

using engine::TriggerTracker;

// The box spans x from -1 to 1, y from -0.5 to 0.5 and z from -2 to 2. The slanting case keeps y
// on the top face, so only x and z count: its line is 2x + z = 6, the corner (1, 2) gives 4, and
// the distance is 2 / sqrt(5) = 0.894. The two point cases have equal ends, a segment of no length
// that must still give a finite distance.
TEST(SegmentBoxDistanceTest, MeasuresToTheNearestFaceEdgeOrCorner) {
  engine::OrientedBox box;
  box.half = glm::vec3(1.0f, 0.5f, 2.0f);
  struct Case {
    const char* name;
    glm::vec3 a, b;
    float distance;
  } cases[] = {
      {"point above the top", {0.3f, 1.5f, 0.0f}, {0.3f, 1.5f, 0.0f}, 1.0f},
      {"point off a corner", {2.0f, 1.5f, 3.0f}, {2.0f, 1.5f, 3.0f}, std::sqrt(3.0f)},
      {"segment through the box", {-3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, 0.0f},
      {"segment passing an edge", {2.0f, -3.0f, 1.0f}, {2.0f, 3.0f, 1.0f}, 1.0f},
      {"segment slanting past a corner", {3.0f, 0.5f, 0.0f}, {1.0f, 0.5f, 4.0f}, 0.8944272f},
      {"segment ending short of a face", {0.0f, 4.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, 1.5f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::SegmentBoxDistance(c.a, c.b, box), c.distance, 1e-5f) << c.name;
    // Swapping the ends must not change the result, which catches a search that favours the end it
    // starts from.
    EXPECT_NEAR(engine::SegmentBoxDistance(c.b, c.a, box), c.distance, 1e-5f) << c.name << ", reversed";
  }
  // Turned and moved, the same segment keeps its distance.
  engine::OrientedBox turned = box;
  const glm::quat rotation = glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 3)));
  turned.center = glm::vec3(5, -2, 7);
  // The columns of the rotation matrix become the box's axes. The segment's ends go through the
  // same rotation and offset below, so only the frame changes. The tolerance there is ten times
  // wider because the extra arithmetic rounds more.
  turned.axes = glm::mat3_cast(rotation);
  for (const Case& c : cases)
    EXPECT_NEAR(engine::SegmentBoxDistance(turned.center + rotation * c.a, turned.center + rotation * c.b, turned),
                c.distance, 1e-4f)
        << c.name << ", turned";
}

class TriggerOverlapTest : public PhysicsTest {
 protected:
  engine::PhysicsWorld& Physics() { return GetEngine().GetPhysics(); }

  // A trigger riding on a kinematic body's object, as the riders' are: it meets static scenery.
  engine::Collider& MakeRoundTrigger(bool capsule, const glm::vec3& centre, const glm::vec3& eulerDegrees,
                                     float radius, float height) {
    // The caller destroys this object once its case is done, reaching it through the returned
    // collider.
    engine::GameObject* object = engine::GameObject::Create("Trigger");
    object->GetTransform().SetPosition(centre);
    object->GetTransform().SetEulerAngles(eulerDegrees);
    object->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    engine::Collider* collider = nullptr;
    if (capsule) {
      auto* shape = object->AddComponent<engine::CapsuleCollider>();
      shape->SetRadius(radius);
      shape->SetHeight(height);
      collider = shape;
    } else {
      auto* shape = object->AddComponent<engine::SphereCollider>();
      shape->SetRadius(radius);
      collider = shape;
    }
    collider->SetIsTrigger(true);
    return *collider;
  }

  // Without a Rigidbody the solid is static scenery. A sphere ignores the height, which is why the
  // table can leave it at 0.
  engine::Collider& MakeRoundSolid(bool capsule, const glm::vec3& centre, const glm::vec3& eulerDegrees, float radius,
                                   float height) {
    engine::GameObject* object = engine::GameObject::Create("Solid");
    object->GetTransform().SetPosition(centre);
    object->GetTransform().SetEulerAngles(eulerDegrees);
    if (capsule) {
      auto* shape = object->AddComponent<engine::CapsuleCollider>();
      shape->SetRadius(radius);
      shape->SetHeight(height);
      return *shape;
    }
    auto* shape = object->AddComponent<engine::SphereCollider>();
    shape->SetRadius(radius);
    return *shape;
  }

  struct Answer {
    std::vector<TriggerTracker::Pair> exact;
    std::vector<TriggerTracker::Pair> bullet;
    // Counts exact tests that found a miss as well as those that found an overlap, so a case can
    // expect no pair and still expect 1 here.
    std::uint64_t decidedExactly = 0;
  };
  Answer Ask(engine::Collider& trigger) {
    Answer answer;
    // The counter keeps running over the world's life, so only its growth across the first query
    // means anything. Taking the difference before the second query keeps that one out of it.
    const std::uint64_t before = Physics().QueryCounts().exactOverlapTests;
    Physics().TriggerPairs(trigger, answer.exact, true);
    answer.decidedExactly = Physics().QueryCounts().exactOverlapTests - before;
    Physics().TriggerPairs(trigger, answer.bullet, false);
    return answer;
  }
};

// Compound is a capsule whose object also gets a kinematic Rigidbody, so its shape is met as part
// of a body.
enum class Other { Box, Capsule, Sphere, Compound };

struct OverlapCase {
  const char* name;
  bool triggerIsCapsule;  // else a sphere
  glm::vec3 triggerCentre;
  glm::vec3 triggerEuler;
  Other other;
  glm::vec3 otherCentre;
  glm::vec3 otherSize;  // a box's size; x: radius and y: height for round shapes
  glm::vec3 otherEuler;
  glm::vec3 otherScale;
  // What Bullet reports, which is not strict geometry. Two capsules offset by 0.8591 in x and z
  // are 1.215 apart against radii adding up to 1.2, and that gap of 0.015 still counts as overlap;
  // an offset of 0.8669 leaves 0.026 and does not. Two spheres 0.805 apart with radii adding up to
  // 0.8 are already a miss.
  bool overlaps;
  bool exact;  // decided without Bullet's narrow phase
};

// The riders' trigger (radius 0.8, 2 high) and a sphere of 0.5 against a road box 4 x 1 x 4 with its
// top at y = 0 (margin 0.04), and against other round shapes. Bullet reports a capsule or sphere
// and a box while GJK finds their surfaces closer than the contact breaking threshold (3 cm for the
// trigger), and somewhere up to both margins farther where GJK stops early: that band is its own.
const OverlapCase kCases[] = {
    {"capsule sunk into the road", true, {0.5f, 0.9f, 0.2f}, {}, Other::Box, {0, -0.5f, 0}, {4, 1, 4}, {}, {1, 1, 1},
     true, true},
    {"capsule's core inside the road", true, {0.5f, -0.1f, 0.2f}, {}, Other::Box, {0, -0.5f, 0}, {4, 1, 4}, {},
     {1, 1, 1}, true, true},
    {"capsule sunk by a hair", true, {0.5f, 0.9995f, 0.2f}, {}, Other::Box, {0, -0.5f, 0}, {4, 1, 4}, {},
     {1, 1, 1}, true, true},
    {"capsule a hair above a road tilted under it", true, {0, 1.0f, 0}, {}, Other::Box, {0, -0.5f, 0}, {4, 1, 4},
     {0, 0, 20}, {1, 1, 1}, true, true},
    {"capsule tilted against a turned box", true, {2.2f, 0.8f, 0}, {0, 0, 35}, Other::Box, {0, -0.5f, 0},
     {4, 1, 4}, {0, 40, 0}, {1, 1, 1}, true, true},
    {"capsule in a turned, scaled box's bounds, beyond both margins", true, {2.5f, 0.9f, 2.5f}, {}, Other::Box,
     {0, -0.5f, 0}, {1, 1, 1}, {0, 45, 0}, {4, 1, 4}, false, true},
    {"capsule off a box's corner, in GJK's own band", true, {2.75f, 0.9f, 2.75f}, {}, Other::Box, {0, -0.5f, 0},
     {4, 1, 4}, {}, {1, 1, 1}, true, false},
    {"sphere resting on the road", false, {0, 0.49f, 0}, {}, Other::Box, {0, -0.5f, 0}, {4, 1, 4}, {}, {1, 1, 1},
     true, true},
    {"sphere in a turned box's bounds, beyond both margins", false, {2.6f, 0.2f, 2.6f}, {}, Other::Box,
     {0, -0.5f, 0}, {4, 1, 4}, {0, 45, 0}, {1, 1, 1}, false, true},
    {"capsule beside a character-sized capsule", true, {0, 1, 0}, {}, Other::Capsule, {1.18f, 1, 0}, {0.4f, 1.8f, 0},
     {}, {1, 1, 1}, true, true},
    {"capsule a hair inside the threshold of another", true, {0, 1, 0}, {}, Other::Capsule, {0.8591f, 1, 0.8591f},
     {0.4f, 1.8f, 0}, {}, {1, 1, 1}, true, true},
    {"capsule just beyond the threshold of another", true, {0, 1, 0}, {}, Other::Capsule, {0.8669f, 1, 0.8669f},
     {0.4f, 1.8f, 0}, {}, {1, 1, 1}, false, true},
    {"capsule crossing a lying capsule", true, {0, 1, 0}, {}, Other::Capsule, {0, 0.1f, 0.5f}, {0.3f, 3, 0},
     {90, 0, 0}, {1, 1, 1}, true, true},
    {"sphere against a sphere, apart by a hair", false, {0, 1, 0}, {}, Other::Sphere, {0.5692f, 1, 0.5692f},
     {0.3f, 0, 0}, {}, {1, 1, 1}, false, true},
    {"sphere against a sphere, overlapping", false, {0, 1, 0}, {}, Other::Sphere, {0.75f, 1, 0}, {0.3f, 0, 0}, {},
     {1, 1, 1}, true, true},
    {"sphere against a capsule, within the threshold", false, {0, 1, 0}, {}, Other::Capsule, {0.51f, 1, 0},
     {0.01f, 3, 0}, {}, {1, 1, 1}, true, true},
    {"capsule against a body's compound", true, {0, 1, 0}, {}, Other::Compound, {0.9f, 1, 0}, {0.4f, 1.8f, 0}, {},
     {1, 1, 1}, true, false},
};

// Each case has the world to itself: one trigger, one other object, and both gone before the next
// case.
TEST_F(TriggerOverlapTest, AgreesWithBulletsContactTestShapeByShape) {
  for (const OverlapCase& c : kCases) {
    engine::Collider& trigger =
        MakeRoundTrigger(c.triggerIsCapsule, c.triggerCentre, c.triggerEuler, c.triggerIsCapsule ? 0.8f : 0.5f, 2.0f);
    engine::GameObject* other = nullptr;
    switch (c.other) {
      case Other::Box: {
        engine::BoxCollider& box = MakeBox("Box", c.otherCentre, c.otherSize, c.otherEuler);
        // The size belongs to the collider and the scale to its transform, so size 1 at scale 4 x
        // 1 x 4 gives the road's dimensions by way of the scale.
        box.GetTransform().SetLocalScale(c.otherScale);
        other = &box.GetGameObject();
        break;
      }
      case Other::Capsule:
      case Other::Sphere:
        other = &MakeRoundSolid(c.other == Other::Capsule, c.otherCentre, c.otherEuler, c.otherSize.x, c.otherSize.y)
                     .GetGameObject();
        break;
      case Other::Compound: {
        engine::Collider& part = MakeRoundSolid(true, c.otherCentre, c.otherEuler, c.otherSize.x, c.otherSize.y);
        // This is all that sets the case apart from a plain capsule, and it is enough to send the
        // pair to Bullet: the table expects no exact test for it.
        part.GetGameObject().AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        other = &part.GetGameObject();
        break;
      }
    }
    // Moves and scales reach the world at a step, so both queries must come after it.
    Step();
    const Answer answer = Ask(trigger);
    EXPECT_EQ(answer.exact, answer.bullet) << c.name;
    // With one other object there is at most one pair. Agreement alone would also hold if both
    // answers were wrongly empty.
    EXPECT_EQ(answer.bullet.size(), c.overlaps ? 1u : 0u) << c.name;
    EXPECT_EQ(answer.decidedExactly, c.exact ? 1u : 0u) << c.name;
    engine::GameObject::DestroyImmediate(&trigger.GetGameObject());
    engine::GameObject::DestroyImmediate(other);
    // Lets the world drop both objects, so that nothing of this case can be met by the next
    // trigger.
    Step();
  }
}

// Many poses around the edges of what Bullet reports: every one answered as Bullet answers it.
TEST_F(TriggerOverlapTest, AgreesWithBulletsContactTestOverRandomPoses) {
  // A fixed seed gives one build the same poses on each run, so the round named in a failure can
  // be run again.
  std::mt19937 random(20261225);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
  auto angles = [&](float most) { return glm::vec3(between(-most, most), between(-most, most), between(-most, most)); };
  // The scenery is made once and stays for all rounds; the step in the first round brings it into
  // the world. It mixes level, tilted and scaled boxes with upright and lying capsules and a
  // sphere.
  MakeBox("Road", glm::vec3(0, -0.5f, 0), glm::vec3(4, 1, 4));
  MakeBox("Board", glm::vec3(3.5f, 0.3f, 0), glm::vec3(2, 0.2f, 3), glm::vec3(-15, 30, 10));
  engine::BoxCollider& scaled = MakeBox("Scaled", glm::vec3(-3.2f, 0.2f, 1), glm::vec3(1), glm::vec3(0, 25, 5));
  scaled.GetTransform().SetLocalScale(glm::vec3(1.5f, 0.6f, 2.5f));
  MakeRoundSolid(true, glm::vec3(0.5f, 1.0f, 3.0f), glm::vec3(0), 0.4f, 1.8f);
  MakeRoundSolid(true, glm::vec3(-1.0f, 0.5f, -2.5f), glm::vec3(80, 20, 0), 0.3f, 2.0f);
  MakeRoundSolid(false, glm::vec3(1.5f, 0.6f, -2.0f), glm::vec3(0), 0.5f, 0.0f);
  int cases = 0, pairs = 0;
  std::uint64_t decided = 0;
  for (int round = 0; round < 1000; ++round) {
    // Six rounds in a row give two upright capsules, two tilted ones and two spheres.
    const bool capsule = round % 3 != 2;
    // The capsule reaches 1 below its centre when upright, so its lowest point runs from 1.4 under
    // the road's top to 1 above it.
    const glm::vec3 centre(between(-5, 5), between(-0.4f, 2.0f), between(-4, 4));
    engine::Collider& trigger =
        MakeRoundTrigger(capsule, centre, round % 2 ? angles(40) : glm::vec3(0), capsule ? 0.8f : 0.45f, 2.0f);
    Step();
    const Answer answer = Ask(trigger);
    // The lists are compared element by element, so both ways must also give their pairs in the
    // same order. A mismatch ends the test at once.
    ASSERT_EQ(answer.exact, answer.bullet) << "pose " << round << " at (" << centre.x << ", " << centre.y << ", "
                                           << centre.z << ")";
    ++cases;
    pairs += static_cast<int>(answer.bullet.size());
    decided += answer.decidedExactly;
    engine::GameObject::DestroyImmediate(&trigger.GetGameObject());
  }
  // The table spreads its poses over overlaps and misses, most of them decided without Bullet.
  EXPECT_GT(pairs, cases / 4);
  // Keeps the agreement above from being empty: if the exact tests stepped aside and left the work
  // to Bullet, this count would stay low and fail here.
  EXPECT_GT(decided, static_cast<std::uint64_t>(pairs));
}

}  // namespace
