#pragma once

#include <cstdint>

#include "engine/random/RandomGenerator.h"

namespace engine {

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
