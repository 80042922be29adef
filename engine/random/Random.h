#pragma once

#include <cstdint>
#include <optional>

namespace engine {

// A small deterministic generator (xoshiro128**), the same numbers on every compiler.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed = 0);
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Uniform real in [0, 1).
  double NextDouble();
  // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int NextInt(int minInclusive, int maxExclusive);
  // Uniform real in [minInclusive, maxInclusive].
  float NextFloatInclusive(float minInclusive, float maxInclusive);

 private:
  std::uint32_t m_s[4];
};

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

// A general-purpose generator seeded from the clock at construction (see Random::ClockSeed).
class SystemRandom {
 public:
  SystemRandom();
  explicit SystemRandom(std::uint64_t seed);
  // Integer in [0, maxExclusive).
  int Next(int maxExclusive);
  // Integer in [minInclusive, maxExclusive).
  int Next(int minInclusive, int maxExclusive);
  double NextDouble();

 private:
  RandomGenerator m_generator;
};

}  // namespace engine
