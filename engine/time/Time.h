#pragma once

#include <cstdint>

namespace engine {

// The engine clock: scaled and unscaled frame times, the time scale, the fixed step and the
// counters. Values are those of the frame being run (read through the current engine).
class Time {
 public:
  static constexpr float kDefaultFixedStepSeconds = 0.02f;

  static float DeltaTime();          // scaled frame time in seconds; the fixed step inside FixedUpdate
  static float UnscaledDeltaTime();  // real frame time in seconds
  static float FixedDeltaTime();     // fixed step length in seconds
  static float TimeScale();
  static void SetTimeScale(float scale);
  static double GameTime();          // scaled seconds since the engine started
  static double UnscaledTime();
  static double FixedTime();         // game time at the start of the current fixed step
  static std::int64_t FrameCount();  // rendered frames completed
  // Advances at every fixed step and at every frame's update phase: a once-per-tick guard
  // lets each fixed step and each frame's own update act once.
  static std::int64_t TickCount();
  static bool InFixedStep();
  static bool InFrame();             // false between frames (set-up code, tests)
};

// The clock's state, owned by the engine and advanced by its frame loop.
struct Clock {
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = Time::kDefaultFixedStepSeconds;
  float timeScale = 1.0f;
  double gameTime = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double fixedAccumulator = 0.0;
  int maxFixedStepsPerFrame = 5;
  std::int64_t frameCount = 0;
  std::int64_t tickCount = 0;
  bool inFixedStep = false;
  bool inFrame = false;
};

}  // namespace engine
