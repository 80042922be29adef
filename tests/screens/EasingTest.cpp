/*
 * Holds the easing functions to a table of reference polynomials, evaluated in double precision
 * and compared with the single-precision results. The scalar function is tested first, inside and
 * outside its duration, and the vector, colour and quaternion versions are then measured against
 * it or against the same table. The split to keep in mind is clamping: floats and two-component
 * vectors overshoot and extrapolate, while three-component vectors, colours and quaternions limit
 * the eased factor to 0..1. A new curve needs a row in the table, since the loops cover what is
 * listed there.
 */
#include "screens/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

// Reference curve: coefficients of x^0..x^5, and its lowest and highest value on [0, 1]
// (exact ones within float rounding, approximate ones to the digits given).
struct Curve {
  EaseType type;
  const char* name;
  std::array<double, 6> c;
  // The tolerance serves the extrema test alone: 1e-5 where low and high are exact, wider where
  // they are rounded decimals such as 1.17.
  double low, high, extremaTolerance;
};

// Built on the first call and shared by the tests after that. Each row has a zero constant term
// and coefficients that sum to 1, so every curve passes through (0, 0) and (1, 1); for
// OutBackCubic, 6 - 9 + 4 = 1. The start and end test relies on this.
const std::vector<Curve>& Curves() {
  static const std::vector<Curve> curves = {
      {EaseType::Linear, "Linear", {0, 1, 0, 0, 0, 0}, 0, 1, 1e-5},
      {EaseType::InOutCubic, "InOutCubic", {0, 0, 3, -2, 0, 0}, 0, 1, 1e-5},
      {EaseType::InOutQuintic, "InOutQuintic", {0, 0, 0, 10, -15, 6}, 0, 1, 1e-5},
      {EaseType::InQuintic, "InQuintic", {0, 0, 0, 0, 0, 1}, 0, 1, 1e-5},
      {EaseType::InQuartic, "InQuartic", {0, 0, 0, 0, 1, 0}, 0, 1, 1e-5},
      {EaseType::InCubic, "InCubic", {0, 0, 0, 1, 0, 0}, 0, 1, 1e-5},
      {EaseType::InQuadratic, "InQuadratic", {0, 0, 1, 0, 0, 0}, 0, 1, 1e-5},
      {EaseType::OutQuintic, "OutQuintic", {0, 5, -10, 10, -5, 1}, 0, 1, 1e-5},
      {EaseType::OutQuartic, "OutQuartic", {0, 4, -6, 4, -1, 0}, 0, 1, 1e-5},
      {EaseType::OutCubic, "OutCubic", {0, 3, -3, 1, 0, 0}, 0, 1, 1e-5},
      {EaseType::OutInCubic, "OutInCubic", {0, 3, -6, 4, 0, 0}, 0, 1, 1e-5},
      {EaseType::BackInCubic, "BackInCubic", {0, 0, -3, 4, 0, 0}, -0.25, 1, 1e-5},
      {EaseType::BackInQuartic, "BackInQuartic", {0, 0, -3, 2, 2, 0}, -0.393, 1, 1e-3},
      {EaseType::OutBackCubic, "OutBackCubic", {0, 6, -9, 4, 0, 0}, 0, 1.25, 1e-5},
      {EaseType::OutBackQuartic, "OutBackQuartic", {0, 8, -15, 10, -2, 0}, 0, 1.393, 1e-3},
      {EaseType::OutElasticSmall, "OutElasticSmall", {0, 15, -67, 126, -106, 33}, 0, 1.17, 5e-3},
      {EaseType::OutElasticBig, "OutElasticBig", {0, 20, -100, 200, -175, 56}, 0, 1.354, 1e-3},
      {EaseType::InElasticSmall, "InElasticSmall", {0, 0, -5, 32, -59, 33}, -0.170, 1, 1e-3},
      {EaseType::InElasticBig, "InElasticBig", {0, 0, -10, 60, -105, 56}, -0.354, 1, 1e-3},
  };
  return curves;
}

// Horner's scheme from x^5 down, so no powers are computed. InOutCubic at 0.5 goes -2, then -2 *
// 0.5 + 3 = 2, then 1, then 0.5.
double Reference(const Curve& curve, double x) {
  double sum = 0;
  for (int i = 5; i >= 0; --i) sum = sum * x + curve.c[i];
  return sum;
}

// Bound of the single-precision rounding error: a few ulps of the largest term.
double RoundingBound(const Curve& curve, double x, double from, double change) {
  // Absolute values are summed because large terms of opposite sign cancel in the result but not
  // in its error. OutElasticBig at x = 1 yields 1 from terms that add up to 551, which allows an
  // error of about 0.001 for a change of 1.
  double terms = 0;
  for (int i = 0; i < 6; ++i) terms += std::abs(curve.c[i] * std::pow(x, i));
  const double eps = std::numeric_limits<float>::epsilon();
  // The tiny constant keeps the bound above zero when from is 0 and every term vanishes, as at t =
  // 0.
  return 16 * eps * (terms * std::abs(change) + std::abs(from) + 1e-30);
}

// Start value, end value and duration of one easing call.
struct Span {
  float from, to, d;
};
// The unit span, an offset one, one that starts below zero with a longer duration, and a falling
// one with a shorter duration. A mix-up of from with change, or of t with t / d, stays hidden on
// the unit span but shows on the others.
const Span kSpans[] = {{0, 1, 1}, {10, 20, 1}, {-3, 5, 2.5f}, {4, -2, 0.5f}};

TEST(EasingTest, EveryCurveFollowsItsPolynomialInsideAndOutsideTheDuration) {
  // A curve dropped from the table would make the loops pass without testing it, so the number of
  // rows is pinned.
  ASSERT_EQ(Curves().size(), 19u);
  for (const Curve& curve : Curves()) {
    for (const Span& span : kSpans) {
      // Steps of 1/64 of the duration from -0.5 to 1.5 of it; for d = 2.5 that is t from -1.25 to
      // 3.75.
      for (int i = -32; i <= 96; ++i) {
        const float t = span.d * static_cast<float>(i) / 64.0f;
        // Taken back from the float t instead of from i / 64, so that any rounding in t reaches
        // both sides of the comparison.
        const double x = static_cast<double>(t) / span.d;
        const double change = static_cast<double>(span.to) - span.from;
        const double expected = span.from + change * Reference(curve, x);
        EXPECT_NEAR(Easing::EasingFloat(t, span.from, span.to, span.d, curve.type), expected,
                    RoundingBound(curve, x, span.from, change))
            << curve.name << " t=" << t << " from=" << span.from << " to=" << span.to
            << " d=" << span.d;
      }
    }
  }
}

TEST(EasingTest, EveryCurveStartsAtFromAndEndsAtTo) {
  for (const Curve& curve : Curves()) {
    for (const Span& span : kSpans) {
      // Exact equality is fair here: with no constant term the polynomial is 0 at t = 0 and
      // nothing is added to from. At the end the coefficients are summed in floats, so a few ulps
      // are allowed.
      EXPECT_EQ(Easing::EasingFloat(0, span.from, span.to, span.d, curve.type), span.from)
          << curve.name;
      EXPECT_FLOAT_EQ(Easing::EasingFloat(span.d, span.from, span.to, span.d, curve.type), span.to)
          << curve.name;
    }
  }
}

TEST(EasingTest, LowestAndHighestValuesOnTheUnitIntervalAreTheCurvesOwn) {
  for (const Curve& curve : Curves()) {
    float low = std::numeric_limits<float>::max();
    // lowest() is the most negative float; min() would be the smallest positive normal one and a
    // wrong seed for a maximum.
    float high = std::numeric_limits<float>::lowest();
    // Both ends are sampled, since many curves have their extremes there. An extreme in between
    // lies within half a step of 1/20000, where the curve is flat enough for the miss to vanish in
    // the tolerance.
    for (int i = 0; i <= 20000; ++i) {
      const float value = Easing::EasingFloat(i / 20000.0f, 0, 1, 1, curve.type);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    EXPECT_NEAR(low, curve.low, curve.extremaTolerance) << curve.name;
    EXPECT_NEAR(high, curve.high, curve.extremaTolerance) << curve.name;
  }
}

TEST(EasingTest, WorkedValues) {
  struct Case {
    float t, from, to, d;
    EaseType type;
    float expected;
  };
  const Case cases[] = {
      {0.5f, 10, 20, 1, EaseType::InOutCubic, 15},
      {0.25f, 0, 1, 1, EaseType::OutCubic, 0.578125f},
      {0.5f, 0, 1, 1, EaseType::OutBackCubic, 1.25f},
      {0.5f, 0, 1, 1, EaseType::BackInCubic, -0.25f},
      {2, 0, 1, 1, EaseType::Linear, 2},
      {3, 0, 1, 4, EaseType::InQuadratic, 0.5625f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Easing::EasingFloat(c.t, c.from, c.to, c.d, c.type), c.expected)
        << "t=" << c.t << " type=" << static_cast<int>(c.type);
}

TEST(EasingTest, Vector2EasesEachComponentWithoutClamping) {
  // OutBackCubic at 0.75 is 4.5 - 5.0625 + 1.6875 = 1.125, beyond the end value in both
  // components.
  const glm::vec2 overshoot = Easing::EasingVector2(0.75f, {0, 0}, {1, 2}, 1, EaseType::OutBackCubic);
  EXPECT_FLOAT_EQ(overshoot.x, 1.125f);
  EXPECT_FLOAT_EQ(overshoot.y, 2.25f);

  for (const Curve& curve : Curves()) {
    for (float t : {-0.5f, 0.3f, 0.5f, 0.9f, 1.5f}) {
      const glm::vec2 from(3, -1), to(-2, 7);
      const glm::vec2 eased = Easing::EasingVector2(t, from, to, 1, curve.type);
      // Compared without tolerance: each component must be the very float that the scalar function
      // returns.
      EXPECT_EQ(eased.x, Easing::EasingFloat(t, from.x, to.x, 1, curve.type)) << curve.name;
      EXPECT_EQ(eased.y, Easing::EasingFloat(t, from.y, to.y, 1, curve.type)) << curve.name;
    }
  }
}

// Vector3 and colour interpolate with the eased factor clamped to [0, 1], so they never leave
// the span between from and to: overshoot and extrapolation are cut off.
TEST(EasingTest, Vector3AndColorClampTheEasedFactor) {
  // The z component and three of the colour channels fall, so the clamp is tried in both
  // directions.
  const glm::vec3 from(1, -2, 4), to(5, 6, -4);
  const engine::Color fromColor{0.2f, 0.4f, 0.6f, 1.0f}, toColor{1.0f, 0.0f, 0.5f, 0.0f};
  for (const Curve& curve : Curves()) {
    for (int i = -32; i <= 96; ++i) {
      const float t = static_cast<float>(i) / 64.0f;
      // The curve's value is clamped, not the time. Clamping t would still let OutBackCubic reach
      // 1.25 at the halfway point.
      const double k = std::clamp(Reference(curve, t), 0.0, 1.0);
      const glm::vec3 v = Easing::EasingVector3(t, from, to, 1, curve.type);
      const engine::Color c = Easing::EasingColor(t, fromColor, toColor, 1, curve.type);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(v[axis], from[axis] + (to[axis] - from[axis]) * k, 1e-4)
            << curve.name << " t=" << t << " axis " << axis;
        // No tolerance here: even a rounding error may not carry the result past either end.
        EXPECT_GE(v[axis], std::min(from[axis], to[axis])) << curve.name << " t=" << t;
        EXPECT_LE(v[axis], std::max(from[axis], to[axis])) << curve.name << " t=" << t;
      }
      // Each row is the eased value, its start and its end.
      const float channels[4][3] = {{c.r, fromColor.r, toColor.r},
                                    {c.g, fromColor.g, toColor.g},
                                    {c.b, fromColor.b, toColor.b},
                                    {c.a, fromColor.a, toColor.a}};
      for (const auto& ch : channels)
        EXPECT_NEAR(ch[0], ch[1] + (ch[2] - ch[1]) * k, 1e-5) << curve.name << " t=" << t;
    }
  }

  // The factor 1.25 is cut to 1, so the result is exactly the end value; below, BackInCubic's
  // -0.25 is cut to 0 and gives the start colour.
  EXPECT_EQ(Easing::EasingVector3(0.5f, {0, 0, 0}, {1, 1, 1}, 1, EaseType::OutBackCubic),
            glm::vec3(1, 1, 1));
  EXPECT_EQ(Easing::EasingVector3(2, from, to, 1, EaseType::Linear), to);
  EXPECT_EQ(Easing::EasingVector3(-1, from, to, 1, EaseType::Linear), from);
  EXPECT_EQ(Easing::EasingColor(0.5f, fromColor, toColor, 1, EaseType::BackInCubic), fromColor);
  EXPECT_EQ(Easing::EasingColor(3, fromColor, toColor, 1, EaseType::OutElasticBig), toColor);
}

// Expects unit quaternions. The absolute value lets q and -q count as equal, and the threshold
// tells apart rotations that differ by more than roughly 0.16 degrees.
bool SameRotation(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 1 - 1e-6f; }

glm::quat AboutAxis(float degrees, glm::vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

TEST(EasingTest, QuaternionIsANormalisedLerpWithAClampedFactor) {
  const glm::quat from = AboutAxis(0, {0, 1, 0});
  const glm::quat to = AboutAxis(90, {0, 1, 0});

  // Linear halfway between 0 and 90 degrees about one axis lands at 45 degrees.
  const glm::quat half = Easing::EasingQuaternion(0.5f, from, to, 1, EaseType::Linear);
  EXPECT_NEAR(glm::length(half), 1.0f, 1e-6f);
  EXPECT_TRUE(SameRotation(half, AboutAxis(45, {0, 1, 0})));

  // A factor off the middle is a lerp of the components then normalised, not a slerp.
  const glm::quat quarter = Easing::EasingQuaternion(0.25f, from, to, 1, EaseType::Linear);
  EXPECT_TRUE(SameRotation(quarter, glm::normalize(from * 0.75f + to * 0.25f)));
  // The normalised lerp turns about 21.6 degrees here where a slerp would turn 22.5, a gap wide
  // enough for SameRotation to see.
  EXPECT_FALSE(SameRotation(quarter, AboutAxis(22.5f, {0, 1, 0})));

  // Overshoot and times past the end hold the end rotation.
  EXPECT_TRUE(SameRotation(Easing::EasingQuaternion(0.5f, from, to, 1, EaseType::OutBackCubic), to));
  EXPECT_TRUE(SameRotation(Easing::EasingQuaternion(5, from, to, 1, EaseType::Linear), to));
  EXPECT_TRUE(SameRotation(Easing::EasingQuaternion(0.5f, from, to, 1, EaseType::BackInCubic), from));

  // -q is the same rotation as q; interpolating towards it takes the short way and stays put.
  const glm::quat still = Easing::EasingQuaternion(0.5f, to, -to, 1, EaseType::Linear);
  // A plain lerp halfway from q to -q would be the zero quaternion, which has no direction to
  // normalise.
  EXPECT_TRUE(SameRotation(still, to));
}

TEST(EasingTest, EulerOverloadTurnsDegreesIntoRotationsAboutZThenXThenY) {
  const glm::vec3 forward(0, 0, 1);
  struct Case {
    glm::vec3 euler;
    glm::vec3 rotatedForward;
  };
  // Easing to the full duration returns the end rotation itself, so each row tests the angle
  // conversion alone. The row with both x and y fixes the order: with y first, forward would end
  // up at +x.
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}},
      {{90, 0, 0}, {0, -1, 0}},
      // x applies before y: forward tips down, then turning about y leaves it pointing down.
      {{90, 90, 0}, {0, -1, 0}},
      {{0, 0, 90}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    const glm::quat q = Easing::EasingQuaternion(1, glm::vec3(0), c.euler, 1, EaseType::Linear);
    const glm::vec3 got = q * forward;
    EXPECT_LT(glm::dot(got - c.rotatedForward, got - c.rotatedForward), 1e-10f)
        << c.euler.x << "," << c.euler.y << "," << c.euler.z;
  }
  // z about forward rolls the right vector up.
  const glm::quat roll = Easing::EasingQuaternion(1, glm::vec3(0), {0, 0, 90}, 1, EaseType::Linear);
  const glm::vec3 up = roll * glm::vec3(1, 0, 0);
  // Forward lies on the z axis and cannot show a turn about z, hence the separate check with the
  // right vector. The squared distance limit of 1e-10 means a distance below 1e-5.
  EXPECT_LT(glm::dot(up - glm::vec3(0, 1, 0), up - glm::vec3(0, 1, 0)), 1e-10f);

  const glm::quat halfway =
      Easing::EasingQuaternion(0.5f, glm::vec3(0, 0, 0), glm::vec3(0, 90, 0), 1, EaseType::Linear);
  EXPECT_TRUE(SameRotation(halfway, AboutAxis(45, {0, 1, 0})));
  const glm::quat held =
      Easing::EasingQuaternion(0.5f, glm::vec3(0, 0, 0), glm::vec3(0, 90, 0), 1, EaseType::OutBackCubic);
  EXPECT_TRUE(SameRotation(held, AboutAxis(90, {0, 1, 0})));
}

// An unlisted value takes the linear path: 2 + (4 - 2) * 0.3 = 2.6.
TEST(EasingTest, ValueOutsideTheEnumerationEasesLinearly) {
  const auto unknown = static_cast<EaseType>(99);
  EXPECT_FLOAT_EQ(Easing::EasingFloat(0.3f, 2, 4, 1, unknown), 2.6f);
}

}  // namespace
