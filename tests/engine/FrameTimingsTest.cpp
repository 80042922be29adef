#include <gtest/gtest.h>

#include "engine/render/FrameTimings.h"

namespace {

using engine::FrameTimings;

TEST(FrameTimingsTest, PercentilesAreOverTheLastWindowOfFramesForEachPhaseApart) {
  FrameTimings timings;
  EXPECT_EQ(timings.Percentile(FrameTimings::kWhole, 0.5), 0.0) << "no frames yet";
  // An old run of slow frames that the window forgets, then 1..600 ms of simulation with a
  // fixed 2 ms of drawing and 1 ms of presenting.
  for (int i = 0; i < 300; ++i) timings.Add(1.0, 1.0, 1.0);
  for (int i = 1; i <= static_cast<int>(FrameTimings::kFrames); ++i) timings.Add(i / 1000.0, 0.002, 0.001);
  EXPECT_EQ(timings.Count(), FrameTimings::kFrames);
  struct Case {
    FrameTimings::Phase phase;
    double fraction;
    double seconds;
  } cases[] = {
      {FrameTimings::kSimulation, 0.5, 0.301}, {FrameTimings::kSimulation, 0.99, 0.595},
      {FrameTimings::kSimulation, 0.0, 0.001}, {FrameTimings::kSimulation, 1.0, 0.600},
      {FrameTimings::kDrawing, 0.99, 0.002},   {FrameTimings::kPresenting, 0.5, 0.001},
      {FrameTimings::kWhole, 0.5, 0.304},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(timings.Percentile(c.phase, c.fraction), c.seconds, 1e-9) << c.phase << " at " << c.fraction;
}

}  // namespace
