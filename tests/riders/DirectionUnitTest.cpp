/*
 * Checks on which side of one point another lies, for both forms of DirectionUnit::GetDirection.
 * The longer form takes a forward vector and sector ranges and decides by height first, then by
 * the angle from forward; the shorter one compares the offset with the world axes. Both tests walk
 * a table of cases, many of them right at or just beside a limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "riders/DirectionUnit.h"

namespace {

// A point at `degrees` from straight ahead (+z), positive to the left (-x), `distance` away.
glm::vec3 AtAngle(double degrees, float distance = 2.0f) {
  const double radians = degrees * 3.14159265358979323846 / 180.0;
  // The minus sign puts positive angles on the -x side: 90 degrees at distance 2 gives about (-2,
  // 0, 0).
  return glm::vec3(static_cast<float>(-std::sin(radians) * distance), 0.0f, static_cast<float>(std::cos(radians) * distance));
}

// The field order matters, as cases fill it by position: {90, 30, 90, 90, 1} narrows only the
// back.
struct Ranges {
  float front = 90, back = 90, left = 90, right = 90, height = 1;
};

TEST(DirectionUnit, SidesByHeightThenByAngleFromForward) {
  struct Case {
    const char* name;
    glm::vec3 a;
    glm::vec3 b;
    Ranges ranges;
    Direction expected;
    // Stands last so that cases looking along +z can leave it out.
    glm::vec3 forward{0, 0, 1};
  };
  const Ranges narrow{0.01f, 0.01f, 0.01f, 0.01f, 1};
  // Height uses half its range and must exceed it: at height 1, 0.6 is Top but 0.5 is not. Front,
  // left and right reach half their range to each side, back its full range, and back wins over
  // the sides. So with 90 everywhere, 90.5 degrees is already Back; with a back range of 30, Back
  // begins past 150 and Left ends at 135, which leaves 140 as None. The limits themselves belong
  // to no sector, hence None at exactly 45.
  const Case cases[] = {
      {"0.6 above at height 1", {0, 0, 0}, {0, 0.6f, 0}, {}, Direction::Top},
      {"0.6 above and behind", {0, 0, 0}, {-2, 0.6f, -3}, {}, Direction::Top},
      {"0.6 above a raised rider", {0, 1, 0}, {0, 1.6f, 0}, {}, Direction::Top},
      {"exactly half the height above", {0, 0, 0}, {0, 0.5f, 1}, {}, Direction::Front},
      {"0.6 below", {0, 0, 0}, {0, -0.6f, 0}, {}, Direction::Bottom},
      {"exactly half the height below", {0, 0, 0}, {0, -0.5f, 1}, {}, Direction::Front},
      {"straight ahead", {0, 0, 0}, {0, 0, 1}, {}, Direction::Front},
      {"44 degrees left", {0, 0, 0}, AtAngle(44), {}, Direction::Front},
      {"exactly 45 degrees left", {0, 0, 0}, {-1, 0, 1}, {}, Direction::None},
      {"exactly 45 degrees right", {0, 0, 0}, {1, 0, 1}, {}, Direction::None},
      {"exactly 45 degrees right, far away", {3, 0, 4}, {8, 0, 9}, {}, Direction::None},
      {"46 degrees left", {0, 0, 0}, AtAngle(46), {}, Direction::Left},
      {"46 degrees right", {0, 0, 0}, AtAngle(-46), {}, Direction::Right},
      {"abreast on the left", {0, 0, 0}, {-1, 0, 0}, {}, Direction::Left},
      {"abreast on the right", {0, 0, 0}, {1, 0, 0}, {}, Direction::Right},
      {"90.5 degrees left", {0, 0, 0}, AtAngle(90.5), {}, Direction::Back},
      {"90.5 degrees right", {0, 0, 0}, AtAngle(-90.5), {}, Direction::Back},
      {"straight behind", {0, 0, 0}, {0, 0, -1}, {}, Direction::Back},
      {"60 left with narrow sectors", {0, 0, 0}, AtAngle(60), narrow, Direction::None},
      {"straight behind with narrow sectors", {0, 0, 0}, {0, 0, -1}, narrow, Direction::Back},
      {"170 left with narrow sectors", {0, 0, 0}, AtAngle(170), narrow, Direction::None},
      {"160 left with a back range of 30", {0, 0, 0}, AtAngle(160), {90, 30, 90, 90, 1}, Direction::Back},
      {"140 left with a back range of 30", {0, 0, 0}, AtAngle(140), {90, 30, 90, 90, 1}, Direction::None},
      {"130 left with a back range of 30", {0, 0, 0}, AtAngle(130), {90, 30, 90, 90, 1}, Direction::Left},
      {"the same place", {1, 0, 1}, {1, 0, 1}, {}, Direction::Front},
      {"a longer forward", {0, 0, 0}, AtAngle(30), {}, Direction::Front, {0, 0, 5}},
      {"forward along +x: +z is on its left", {0, 0, 0}, {0, 0, 1}, {}, Direction::Left, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionUnit::GetDirection(c.a, c.b, c.forward, c.ranges.front, c.ranges.back, c.ranges.left,
                                          c.ranges.right, c.ranges.height),
              c.expected)
        << c.name;
  }
}

TEST(DirectionUnit, WithoutRangesByTheMainAxisWithinThirtyDegrees) {
  struct Case {
    glm::vec3 b;
    Direction expected;
  };
  // Here b is the offset from a, not a position. An offset of (0.5, 0, 0.866) is 30 degrees off +z
  // and still counts, while 0.51 makes it about 30.5 and gives None. A zero offset is None too,
  // unlike in the longer form, where the same place is Front.
  const Case cases[] = {
      {{0, 0, 3}, Direction::Front},   {{0, 0, -3}, Direction::Back},    {{2, 0, 0}, Direction::Right},
      {{-2, 0, 0}, Direction::Left},   {{0, 5, 0}, Direction::Top},      {{0, -5, 0}, Direction::Bottom},
      {{0.5f, 0, 0.8660254f}, Direction::Front},  // 30 degrees off: still ahead
      {{0.51f, 0, 0.8660254f}, Direction::None},  // a little more: no axis
      {{1, 0, 1}, Direction::None},    {{0, 0, 0}, Direction::None},
  };
  // A start away from the origin shows that only the difference between the points counts.
  const glm::vec3 a(1, 2, 3);
  for (const Case& c : cases)
    EXPECT_EQ(DirectionUnit::GetDirection(a, a + c.b), c.expected) << c.b.x << " " << c.b.y << " " << c.b.z;
}

}  // namespace
