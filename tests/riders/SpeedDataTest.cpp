#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "riders/SpeedData.h"

namespace {

SpeedData Effect(bool withCurve) {
  SpeedData data;
  data.m_time = 2.0f;
  data.m_speed = 4.0f;
  data.m_Direction = glm::vec3(1.0f, 0.0f, 2.0f);
  if (withCurve) data.m_curve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
  return data;
}

TEST(SpeedData, AnEffectWithoutACurveAddsNothingForwardOrSideways) {
  SpeedData data = Effect(false);
  for (float elapsed : {0.0f, 0.5f, 1.9f}) {
    data.m_CurrentDuration = elapsed;
    EXPECT_EQ(data.CurrentSpeed(), 0.0f) << elapsed;
    EXPECT_EQ(data.SidewaysSpeed(1.0f), 0.0f) << elapsed;
  }
}

TEST(SpeedData, TheCurveShapesTheEffectOverItsTime) {
  SpeedData data = Effect(true);
  data.m_CurrentDuration = 0.5f;  // a quarter of the way: the curve is at 0.75
  EXPECT_FLOAT_EQ(data.CurrentSpeed(), 3.0f);
  // Sideways: speed times x over |z| = 2, during the first 30 % of the effect only.
  EXPECT_FLOAT_EQ(data.SidewaysSpeed(0.3f), 1.5f);
  data.m_CurrentDuration = 0.6f;
  EXPECT_EQ(data.SidewaysSpeed(0.3f), 0.0f);
  data.m_Direction = glm::vec3(-1.0f, 0.0f, 0.0f);  // purely sideways: x alone
  data.m_CurrentDuration = 0.0f;
  EXPECT_FLOAT_EQ(data.SidewaysSpeed(0.3f), -4.0f);
  // Nearly sideways (a crash from just behind abreast): no more than the push's own speed, as at
  // z = 0, instead of x / |z| = 1000 times it.
  data.m_Direction = glm::normalize(glm::vec3(-1.0f, 0.0f, 0.001f));
  EXPECT_FLOAT_EQ(data.SidewaysSpeed(0.3f), -4.0f);
  data.m_Direction = glm::normalize(glm::vec3(1.0f, 0.0f, -0.001f));
  EXPECT_FLOAT_EQ(data.SidewaysSpeed(0.3f), 4.0f);
  data.m_CurrentDuration = 2.0f;
  EXPECT_EQ(data.CurrentSpeed(), 0.0f) << "over once its time has passed";
}

TEST(SpeedData, TheClockRunsToTheEffectsEndAndNotAtAllWithoutATime) {
  SpeedData data = Effect(true);
  data.Advance(1.5f);
  EXPECT_FLOAT_EQ(data.m_CurrentDuration, 1.5f);
  data.Advance(1.5f);
  EXPECT_FLOAT_EQ(data.m_CurrentDuration, 2.0f);
  SpeedData none = Effect(true);
  none.m_time = 0.0f;
  none.Advance(0.5f);
  EXPECT_EQ(none.m_CurrentDuration, 0.0f);
  EXPECT_EQ(none.CurrentSpeed(), 0.0f);
}

}  // namespace
