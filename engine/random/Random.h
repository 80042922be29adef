#pragma once

#include <cstdint>
#include <optional>

#include "engine/random/RandomGenerator.h"

namespace engine {

// The engine's shared generator, and general-purpose generators "seeded from the clock".
// With a run seed (--seed N) the shared generator starts from N and every clock-seeded generator
// takes its seed from a second stream derived from N, so a seeded run replays exactly.
class Random {
 public:
  // Shared generator: integer in [min, max) (max excluded), real in [min, max] (both included).
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  // Real in [0, 1].
  static float Value();

  static void SetRunSeed(std::optional<std::uint64_t> seed);
  static std::optional<std::uint64_t> RunSeed();
  // The seed a new "seeded from the clock" generator gets: the clock, or the seeded stream.
  static std::uint64_t ClockSeed();
  static RandomGenerator& Shared();
};

}  // namespace engine
