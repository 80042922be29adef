/*
 * Checks AnimationCurve evaluation against worked numbers and against a separately written Hermite
 * formula, then its key ordering and its loading from JSON. The plain tests build curves in memory
 * and touch no files. The asset tests write a settings file, load it through Resources into
 * CurveSettings, and look at the curve or the logged error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/animation/AnimationCurve.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Resources.h"
#include "engine/log/LogRecorder.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// A settings asset holding a curve, as riders' and elements' settings do.
class CurveSettings : public engine::DataAsset {
 public:
  // The name given here is the JSON key, and it also opens the path in load errors, as in
  // m_curve.m_keys[0].valeu.
  void Describe(engine::FieldVisitor& v) override { v("m_curve", m_curve); }
  static const engine::AssetType& StaticAssetType() { return engine::DataAssetType<CurveSettings>("CurveSettings"); }
  AnimationCurve m_curve;
};

// The cubic Hermite segment written out by hand, for checking the curve against.
float Hermite(const Keyframe& a, const Keyframe& b, float t) {
  // Tangents are slopes per unit of time, so both are multiplied by the span; the two keys must
  // differ in time or s divides by zero.
  const float span = b.time - a.time;
  const float s = (t - a.time) / span;
  return (2 * s * s * s - 3 * s * s + 1) * a.value + (s * s * s - 2 * s * s + s) * span * a.outTangent +
         (-2 * s * s * s + 3 * s * s) * b.value + (s * s * s - s * s) * span * b.inTangent;
}

TEST(AnimationCurveTest, EvaluatesHandComputedValues) {
  // Keys are written as time, value, in tangent, out tangent. The line row has slope 4 / 2 = 2, so
  // time 0.5 gives 1.0.
  struct Case {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
  } cases[] = {
      {"empty", AnimationCurve(), 0.3f, 0.0f},
      {"single key", AnimationCurve{{2.0f, 7.0f, 0, 0}}, -5.0f, 7.0f},
      {"line midpoint", AnimationCurve::Linear(0, 0, 2, 4), 0.5f, 1.0f},
      {"constant", AnimationCurve::Constant(-1, 1, 1), 0.25f, 1.0f},
      // Flat tangents at s = 1/4: 3s^2 - 2s^3 = 0.15625.
      {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      // Out tangent 2 over a span of 2 at s = 1/2: h10 * 2 * 2 + h01 * 1 = 0.5 + 0.5.
      {"tangent scaled by span", AnimationCurve{{0, 0, 0, 2}, {2, 1, 0, 0}}, 1.0f, 1.0f},
      // A steep start overshoots the right key: at s = 3/4, h10 = 0.046875 and h01 = 0.84375.
      {"overshoot", AnimationCurve{{0, 0, 0, 4}, {1, 1, 0, 0}}, 0.75f, 1.03125f},
      {"before the first key", AnimationCurve::Linear(0, 3, 1, 5), -2.0f, 3.0f},
      {"after the last key", AnimationCurve::Linear(0, 3, 1, 5), 9.0f, 5.0f},
      {"a step holds the left key", AnimationCurve{{0, 1, 0, std::numeric_limits<float>::infinity()}, {1, 5, 0, 0}},
       0.99f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurveTest, MatchesTheHermiteFormulaAcrossSeveralSegments) {
  const std::vector<Keyframe> keys = {{0, 0, 0, 1.5f}, {0.4f, 1, -2, 3}, {1.5f, -0.5f, 0.25f, 0}, {2, 2, 6, 6}};
  const AnimationCurve curve(keys);
  for (int i = 0; i <= 200; ++i) {
    const float t = 2.0f * static_cast<float>(i) / 200.0f;
    // Picks the segment holding t: for t = 1.0, 1.0 > 0.4 moves k to 1, and 1.0 is not above 1.5,
    // so it stays there. The bound keeps k + 1 a valid index.
    std::size_t k = 0;
    while (k + 2 < keys.size() && t > keys[k + 1].time) ++k;
    EXPECT_NEAR(curve.Evaluate(t), Hermite(keys[k], keys[k + 1], t), 1e-5f) << "t = " << t;
  }
  // Keys are hit exactly and the curve is continuous through them.
  for (const Keyframe& key : keys) EXPECT_NEAR(curve.Evaluate(key.time), key.value, 1e-6f);
}

TEST(AnimationCurveTest, KeysAreKeptInTimeOrder) {
  // Given out of order, then joined by 0.5; the second key at time 1 takes the place of value 10,
  // so three keys remain, not four.
  AnimationCurve curve{{1, 10, 0, 0}, {0, 0, 0, 0}};
  curve.AddKey({0.5f, 5, 0, 0});
  curve.AddKey({1, 20, 0, 0});  // replaces the key at the same time
  ASSERT_EQ(curve.Length(), 3u);
  EXPECT_EQ(curve.Keys()[0].time, 0.0f);
  EXPECT_EQ(curve.Keys()[1].time, 0.5f);
  EXPECT_EQ(curve.Evaluate(1.0f), 20.0f);
}

class CurveAssetTest : public EngineTest {};

TEST_F(CurveAssetTest, LoadsFromJsonFieldsInAnyKeyOrder) {
  WriteFile("Settings/Push.json", R"({"m_curve": {"m_keys": [
    {"time": 1, "value": 0, "inTangent": -1, "outTangent": -1},
    {"time": 0, "value": 1, "inTangent": 0, "outTangent": -1}
  ]}})");
  auto settings = engine::Resources::Load<CurveSettings>("Settings/Push");
  ASSERT_TRUE(settings);
  // The sorted keys form a straight line from 1 down to 0, which is 0.5 at half time.
  EXPECT_NEAR(settings->m_curve.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_EQ(settings->m_curve.Keys().front().time, 0.0f);
}

TEST_F(CurveAssetTest, AMistypedKeyFailsTheLoadNamingTheField) {
  WriteFile("Settings/Bad.json", R"({"m_curve": {"m_keys": [{"time": 0, "valeu": 1}]}})");
  engine::LogRecorder log;
  EXPECT_FALSE(engine::Resources::Load<CurveSettings>("Settings/Bad"));
  // An unknown field stops the load and leaves one log line, not a curve with a defaulted value.
  ASSERT_EQ(log.Texts().size(), 1u);
  EXPECT_THAT(log.Texts()[0], ::testing::HasSubstr("m_curve.m_keys[0].valeu"));
}

}  // namespace
