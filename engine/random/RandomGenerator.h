#pragma once

#include <cstdint>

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

}  // namespace engine
