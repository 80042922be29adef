#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <string>

#include <glm/geometric.hpp>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SegmentDistance.h"
#include "engine/physics/SphereBoxCast.h"
#include "tests/physics/PhysicsTestScene.h"

// The character body's vertical sweeps against boxes are answered by an exact cast; Bullet's own
// convexSweepTest, over the same world, is what they must agree with.
namespace {

using engine::SweepHit;

// A character body of the riders' size: radius 0.4, 1.8 high, its shape centred on its object.
engine::CharacterController& MakeCapsule(const glm::vec3& centre) {
  engine::GameObject* object = engine::GameObject::Create("Capsule");
  object->GetTransform().SetPosition(centre);
  auto* body = object->AddComponent<engine::CharacterController>();
  body->SetCenter(glm::vec3(0.0f));
  body->SetRadius(0.4f);
  body->SetHeight(1.8f);
  return *body;
}

// Hit or miss alike; where both hit, the same collider, normal and point, and the same distance
// within Bullet's own tolerance: its cast stops once the gap across to the surface is under 1 mm,
// which along a slanted approach is a little more along the sweep. It never stops past contact.
void ExpectSameAsBullet(bool hit, const SweepHit& ours, bool bulletHit, const SweepHit& bullet, const glm::vec3& motion,
                        const std::string& what) {
  ASSERT_EQ(hit, bulletHit) << what;
  if (!hit) return;
  EXPECT_EQ(ours.collider, bullet.collider) << what;
  const float approach = std::abs(glm::dot(bullet.normal, glm::normalize(motion)));
  EXPECT_GE(ours.distance, bullet.distance - 1e-4f) << what;
  EXPECT_LE((ours.distance - bullet.distance) * approach, 1e-3f)
      << what << ": " << ours.distance << " against " << bullet.distance << ", approach " << approach;
  EXPECT_LT(glm::length(ours.normal - bullet.normal), 1e-2f)
      << what << ": normal (" << ours.normal.x << ", " << ours.normal.y << ", " << ours.normal.z << ") against ("
      << bullet.normal.x << ", " << bullet.normal.y << ", " << bullet.normal.z << ")";
  EXPECT_LT(glm::length(ours.point - bullet.point), 1e-3f) << what;
}

enum class Answer { Exact, Bullet };

struct SweepCase {
  const char* name;
  glm::vec3 boxCentre;
  glm::vec3 boxSize;
  glm::vec3 boxEuler;  // degrees
  glm::vec3 boxScale;
  glm::vec3 capsuleCentre;
  glm::vec3 motion;
  bool hits;
  Answer answer;  // who answers: the exact cast, or Bullet where contact is a matter of its tolerance
};

// A 10 x 1 x 10 road box with its top at y = 0 (margin 0.04: the capsule's core meets its inner box
// grown by 0.44), and boards, walls and ceilings around it.
const SweepCase kCases[] = {
    {"flat face", {0, -0.5f, 0}, {10, 1, 10}, {0, 0, 0}, {1, 1, 1}, {0.3f, 1.5f, 0.2f},
     {0, -1.0f, 0}, true, Answer::Exact},
    {"tilted face 16 mm beyond the travel", {0, -0.5f, 0}, {10, 1, 10}, {-10, 0, 0}, {1, 1, 1}, {0, 1.5f, 0},
     {0, -0.57f, 0}, false, Answer::Exact},
    {"board tilted up the road", {0, 0.5f, 0}, {3, 0.2f, 4}, {-15, 0, 0}, {1, 1, 1}, {0.2f, 2.5f, 0.7f},
     {0, -2.5f, 0}, true, Answer::Exact},
    {"board tilted sideways, turned about y", {1, 0.3f, -2}, {3, 0.3f, 5}, {0, 35, 12}, {1, 1, 1}, {1.4f, 2.0f, -1.6f},
     {0, -2.0f, 0}, true, Answer::Exact},
    {"box turned about y only", {0, -0.5f, 0}, {2, 1, 6}, {0, 50, 0}, {1, 1, 1}, {1.2f, 1.2f, 1.3f},
     {0, -1.0f, 0}, true, Answer::Exact},
    {"scaled box", {0, -1, 0}, {1, 1, 1}, {0, 20, 8}, {4, 2, 3}, {0.5f, 1.5f, -0.5f},
     {0, -2.0f, 0}, true, Answer::Exact},
    {"thin box (thin margin)", {0, 0, 0}, {2, 0.02f, 2}, {5, 0, 0}, {1, 1, 1}, {0.1f, 1.2f, 0.1f},
     {0, -1.0f, 0}, true, Answer::Exact},
    {"edge", {0, -0.5f, 0}, {2, 1, 2}, {0, 0, 0}, {1, 1, 1}, {1.2f, 1.5f, 0}, {0, -1.0f, 0}, true, Answer::Exact},
    {"edge of a tilted board", {0, 0, 0}, {2, 0.4f, 3}, {-20, 0, 0}, {1, 1, 1}, {0, 1.8f, 1.55f},
     {0, -2.0f, 0}, true, Answer::Exact},
    {"corner", {0, -0.5f, 0}, {2, 1, 2}, {0, 0, 0}, {1, 1, 1}, {1.1f, 1.5f, 1.1f}, {0, -1.0f, 0}, true, Answer::Exact},
    {"corner of a turned, tilted box", {0, -0.5f, 0}, {2, 1, 2}, {10, 30, -5}, {1, 1, 1}, {1.4f, 1.8f, 0.6f},
     {0, -1.5f, 0}, true, Answer::Exact},
    {"edge at a slant", {0, -0.5f, 0}, {2, 1, 2}, {0, 0, 0}, {1, 1, 1}, {1.38f, 1.5f, 0},
     {0, -1.0f, 0}, true, Answer::Bullet},
    // Beside a box turned 45 degrees, whose bounds the capsule's do overlap.
    {"past an edge by 3 mm", {0, -0.5f, 0}, {2, 1, 2}, {0, 45, 0}, {1, 1, 1}, {0.99207f, 1.5f, 0.99207f},
     {0, -2.0f, 0}, false, Answer::Exact},
    // Bullet's cast counts passing within 1 mm as contact; so does this sweep, by leaving it to Bullet.
    {"past an edge by half a millimetre", {0, -0.5f, 0}, {2, 1, 2}, {0, 45, 0}, {1, 1, 1}, {0.9903f, 1.5f, 0.9903f},
     {0, -2.0f, 0}, true, Answer::Bullet},
    {"starting in contact", {0, -0.5f, 0}, {10, 1, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0.9f, 0},
     {0, -0.2f, 0}, true, Answer::Bullet},
    {"starting half a millimetre above", {0, -0.5f, 0}, {10, 1, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0.9005f, 0},
     {0, -0.2f, 0}, true, Answer::Bullet},
    {"starting overlapping", {0, -0.5f, 0}, {10, 1, 10}, {0, 0, 0}, {1, 1, 1}, {0, 0.8f, 0},
     {0, -0.2f, 0}, true, Answer::Bullet},
    {"starting beside a wall it overlaps", {1.2f, 1, 0}, {1, 2, 4}, {0, 0, 0}, {1, 1, 1}, {0.4f, 1.2f, 0},
     {0, -0.5f, 0}, true, Answer::Bullet},
    {"up into a ceiling", {0, 3.5f, 0}, {6, 1, 6}, {0, 0, 0}, {1, 1, 1}, {0.5f, 1.5f, 0},
     {0, 1.0f, 0}, true, Answer::Exact},
    {"up into a tilted ceiling near its edge", {0, 3.5f, 0}, {2, 1, 2}, {0, 0, -10}, {1, 1, 1}, {1.05f, 1.5f, 0.3f},
     {0, 1.5f, 0}, true, Answer::Exact},
    {"up and away from a tilted road", {0, -0.5f, 0}, {10, 1, 10}, {-10, 0, 0}, {1, 1, 1}, {0, 1.0f, 0},
     {0, 1.0f, 0}, false, Answer::Exact},
    // Not straight up or down: exact only where the capsule stays beyond a face plane throughout.
    {"across a tilted road a skin above it", {0, -0.5f, 0}, {10, 1, 10}, {-10, 0, 0}, {1, 1, 1}, {0, 1.0f, 0},
     {0.5f, 0, 0}, false, Answer::Exact},
    {"up a tilted road, the gap closing short of it", {0, -0.5f, 0}, {10, 1, 10}, {-10, 0, 0}, {1, 1, 1}, {0, 1.0f, 0},
     {0, 0, 0.3f}, false, Answer::Exact},
    {"into a wall", {1.5f, 1, 0}, {1, 2, 4}, {0, 0, 0}, {1, 1, 1}, {0, 1.2f, 0}, {1.0f, 0, 0.2f}, true, Answer::Bullet},
    {"past a wall's corner sideways", {1.5f, 1, 0}, {1, 2, 4}, {0, 0, 0}, {1, 1, 1}, {0, 1.2f, -2.6f},
     {1.5f, 0, 0}, false, Answer::Bullet},
};

class CapsuleBoxSweepTest : public PhysicsTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(CapsuleBoxSweepTest, AgreesWithBullet) {
  const SweepCase& c = GetParam();
  engine::BoxCollider& box = MakeBox("Box", c.boxCentre, c.boxSize, c.boxEuler);
  box.GetTransform().SetLocalScale(c.boxScale);
  engine::CharacterController& capsule = MakeCapsule(c.capsuleCentre);
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  const glm::vec3 from = world.ShapePosition(capsule);
  const glm::vec3 to = from + c.motion;

  SweepHit bullet;
  const bool bulletHit = world.SweepWithBullet(capsule, from, to, bullet);
  ASSERT_EQ(bulletHit, c.hits) << "the case is not what it says";
  const std::uint64_t exactBefore = world.QueryCounts().exactSweepTests;
  SweepHit ours;
  const bool hit = world.Sweep(capsule, from, to, ours);
  EXPECT_EQ(world.QueryCounts().exactSweepTests - exactBefore, c.answer == Answer::Exact ? 1u : 0u);
  ExpectSameAsBullet(hit, ours, bulletHit, bullet, c.motion, c.name);
  // Left to Bullet, it is Bullet's answer to the bit: a start in contact stays "closer than 1e-4".
  if (hit && c.answer == Answer::Bullet) {
    EXPECT_EQ(ours.distance, bullet.distance) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CapsuleBoxSweepTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// Boxes of every size, tilt and turn, capsules above, below and beside them, most moving straight
// up or down: wherever the exact
// cast answers, its answer is Bullet's within the tolerances (Bullet's own cast stops once the
// shapes are within 1 mm), and it answers a good share of them.
class CapsuleSweepTest : public PhysicsTest {};

TEST_F(CapsuleSweepTest, AgreesWithBulletOverRandomBoxes) {
  std::mt19937 random(12);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto between = [&](float low, float high) { return low + (high - low) * unit(random); };
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  engine::CharacterController& capsule = MakeCapsule(glm::vec3(0, 50, 0));
  int hits = 0, sweeps = 0;
  const std::uint64_t exactBefore = world.QueryCounts().exactSweepTests;
  for (int round = 0; round < 60; ++round) {
    const glm::vec3 size(between(0.05f, 6), between(0.05f, 2), between(0.05f, 6));
    const glm::vec3 euler(between(-30, 30), between(-180, 180), between(-30, 30));
    engine::BoxCollider& box = MakeBox("Box" + std::to_string(round), glm::vec3(0.0f), size, euler);
    for (int sweep = 0; sweep < 25; ++sweep) {
      // Above or below the box, over it or near its rim, moving toward it or away.
      const float reach = 0.5f * std::max(size.x, size.z) + 0.5f;
      const float side = unit(random) < 0.5f ? 1.0f : -1.0f;
      const glm::vec3 from(between(-reach, reach), side * between(0.8f, 0.5f * size.y + 3.0f), between(-reach, reach));
      glm::vec3 motion(0.0f, -side * between(-0.5f, 4.0f), 0.0f);
      if (sweep % 3 == 2) motion = glm::vec3(between(-2, 2), between(-1, 1), between(-2, 2));  // any way
      const glm::vec3 to = from + motion;
      SweepHit ours, bullet;
      const bool hit = world.Sweep(capsule, from, to, ours);
      const bool bulletHit = world.SweepWithBullet(capsule, from, to, bullet);
      ExpectSameAsBullet(hit, ours, bulletHit, bullet, motion,
                         "round " + std::to_string(round) + " sweep " + std::to_string(sweep));
      hits += hit ? 1 : 0;
      ++sweeps;
    }
    engine::GameObject::DestroyImmediate(&box.GetGameObject());
  }
  EXPECT_GT(hits, sweeps / 5) << "the cases should hit often";
  // Many sweeps pass the box's bounds by and reach neither answer.
  EXPECT_GT(world.QueryCounts().exactSweepTests - exactBefore, static_cast<std::uint64_t>(sweeps) / 4);
}

// The cast alone, where the answer is plain arithmetic.
TEST(SphereBoxCastTest, MeetsFacesEdgesAndCornersWhereTheGeometrySays) {
  engine::OrientedBox box;  // the unit cube about the origin
  struct Case {
    const char* name;
    glm::vec3 start, direction;
    float maxDistance;
    bool hits;
    float distance;
    glm::vec3 normal;
  };
  const float r = 0.5f;
  const float diagonal = std::sqrt(0.5f);
  const Case cases[] = {
      {"face head on", {0.2f, 3, 0.1f}, {0, -1, 0}, 5, true, 3 - 0.5f - r, {0, 1, 0}},
      {"face out of reach", {0.2f, 3, 0.1f}, {0, -1, 0}, 1.9f, false, 0, {}},
      {"edge cylinder", {0.5f + 0.3f, 3, 0}, {0, -1, 0}, 5, true, 3 - 0.5f - 0.4f, {0.6f, 0.8f, 0}},
      {"corner sphere", {0.5f + 0.3f, 3, 0.5f + 0.3f}, {0, -1, 0}, 5, true,
       3 - 0.5f - std::sqrt(r * r - 0.18f), glm::normalize(glm::vec3(0.3f, std::sqrt(r * r - 0.18f), 0.3f))},
      {"beside the edge", {0.5f + r + 1e-3f, 3, 0}, {0, -1, 0}, 5, false, 0, {}},
      {"diagonal onto an edge", {2, 2, 0}, {-diagonal, -diagonal, 0}, 5, true,
       std::sqrt(8.0f) - std::sqrt(0.5f) - r, {diagonal, diagonal, 0}},
      {"starting inside the radius", {0, 0.9f, 0}, {0, 1, 0}, 5, true, 0, {0, 1, 0}},
      {"starting inside the box", {0.1f, 0.45f, 0}, {1, 0, 0}, 5, true, 0, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    engine::SphereBoxContact contact;
    const bool hit = engine::CastSphereAtBox(c.start, c.direction, c.maxDistance, r, box, contact);
    ASSERT_EQ(hit, c.hits) << c.name;
    if (!hit) continue;
    EXPECT_NEAR(contact.distance, c.distance, 1e-5f) << c.name;
    EXPECT_LT(glm::length(contact.normal - c.normal), 1e-4f) << c.name;
    const glm::vec3 centre = c.start + c.direction * contact.distance;
    if (c.distance > 0.0f) {
      EXPECT_NEAR(glm::length(centre - contact.boxPoint), r, 1e-4f) << c.name;
    }
  }
}

}  // namespace

namespace {

// Another character body in the way: passing it by is answered without Bullet, touching it is not.
TEST_F(CapsuleSweepTest, AgreesWithBulletAgainstAnotherUprightCapsule) {
  engine::PhysicsWorld& world = engine::PhysicsWorld::Current();
  engine::CharacterController& capsule = MakeCapsule(glm::vec3(0, 50, 0));
  engine::CharacterController& other = MakeCapsule(glm::vec3(0.0f, 1.0f, 0.0f));
  other.SetRadius(0.3f);  // halves 0.5 and 0.6 high, radii 0.4 and 0.3: apart beyond 0.7 across
  other.SetHeight(1.6f);
  struct Case {
    const char* name;
    glm::vec3 from, motion;
    bool hits;
    bool exact;
  };
  const Case cases[] = {
      // Diagonally beside it, where their bounds overlap, moving along its side.
      {"beside it, 3 mm apart", {0.4971f, 1.2f, 0.4971f}, {0.3f, 0, -0.3f}, false, true},
      {"beside it, half a millimetre apart", {0.49533f, 1.2f, 0.49533f}, {0.3f, 0, -0.3f}, false, false},
      {"into its side", {-1.5f, 1.0f, 0.1f}, {1.2f, 0, 0}, true, false},
      {"down onto its head", {0.1f, 3.5f, 0}, {0, -1.0f, 0}, true, false},
      {"down beside it", {0.52f, 3.5f, 0.52f}, {0, -2.5f, 0}, false, true},
      {"over its shoulder, 7 mm clear", {-1, 2.5f, 0.5f}, {2, 0, 0}, false, true},
      {"away from it", {0.5f, 1.0f, 0.5f}, {1, 0.2f, 1}, false, true},
  };
  for (const Case& c : cases) {
    SweepHit ours, bullet;
    const bool bulletHit = world.SweepWithBullet(capsule, c.from, c.from + c.motion, bullet);
    ASSERT_EQ(bulletHit, c.hits) << c.name << ": the case is not what it says";
    const std::uint64_t exactBefore = world.QueryCounts().exactSweepTests;
    const bool hit = world.Sweep(capsule, c.from, c.from + c.motion, ours);
    EXPECT_EQ(world.QueryCounts().exactSweepTests - exactBefore, c.exact ? 1u : 0u) << c.name;
    ExpectSameAsBullet(hit, ours, bulletHit, bullet, c.motion, c.name);
  }

  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (int i = 0; i < 500; ++i) {
    const glm::vec3 from(1.5f * unit(random), 1.0f + 2.5f * unit(random), 1.5f * unit(random));
    const glm::vec3 motion =
        i % 2 ? glm::vec3(0, 2.0f * unit(random), 0) : 1.5f * glm::vec3(unit(random), unit(random), unit(random));
    SweepHit ours, bullet;
    const bool hit = world.Sweep(capsule, from, from + motion, ours);
    const bool bulletHit = world.SweepWithBullet(capsule, from, from + motion, bullet);
    ExpectSameAsBullet(hit, ours, bulletHit, bullet, motion, "random sweep " + std::to_string(i));
  }
}

TEST(SegmentDistanceTest, IsTheShortestDistanceBetweenTwoSegments) {
  struct Case {
    const char* name;
    glm::vec3 a0, a1, b0, b1;
    float distance;
  };
  const Case cases[] = {
      {"crossing above each other", {-1, 0, 0}, {1, 0, 0}, {0, 2, -1}, {0, 2, 1}, 2.0f},
      {"skew, nearest beyond one's end", {-1, 0, 0}, {1, 0, 0}, {3, 1, -1}, {3, 1, 1}, std::sqrt(5.0f)},
      {"parallel, overlapping", {0, 0, 0}, {0, 2, 0}, {1, 1, 0}, {1, 3, 0}, 1.0f},
      {"parallel, one past the other", {0, 0, 0}, {0, 2, 0}, {0.5f, 3, 0}, {0.5f, 5, 0}, std::sqrt(1.25f)},
      {"nearly parallel, overlapping", {0, 0, 0}, {0, 2, 0}, {1, 1, 0}, {1.0001f, 3, 0}, 1.0f},
      {"a point and a segment", {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, 1.0f},
      {"touching", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(engine::SegmentDistance(c.a0, c.a1, c.b0, c.b1), c.distance, 1e-5f) << c.name;
    EXPECT_NEAR(engine::SegmentDistance(c.b1, c.b0, c.a1, c.a0), c.distance, 1e-5f) << c.name << ", swapped";
  }
}

}  // namespace
