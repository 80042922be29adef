/*
 * Checks the random generators through their outputs alone: equal seeds must replay equal
 * sequences, and ranges must respect their bounds. RandomGenerator is seeded directly, while
 * Random and SystemRandom take their start from a run seed when one is set. That run seed is
 * shared static state, so the last test clears it before it checks unseeded behaviour.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/random/Random.h"
#include "engine/random/RandomGenerator.h"
#include "engine/random/SystemRandom.h"

namespace {

using engine::Random;
using engine::RandomGenerator;
using engine::SystemRandom;

// Advances the generator, so a second call continues the sequence unless it is reseeded.
std::vector<std::uint32_t> Draw(RandomGenerator& generator, int count) {
  std::vector<std::uint32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(generator.NextU32());
  return values;
}

// Seeded runs replay only if a seed always gives the same numbers, on every compiler.
TEST(RandomTest, ASeedGivesTheSameNumbersAndAnotherSeedOthers) {
  RandomGenerator a(42), b(42), c(43);
  const auto first = Draw(a, 8);
  EXPECT_EQ(first, Draw(b, 8));
  EXPECT_NE(first, Draw(c, 8));
  a.Seed(42);
  EXPECT_EQ(Draw(a, 8), first);
  // xoshiro128** must never sit in its all-zero state, whatever the seed.
  RandomGenerator zero(0);
  EXPECT_NE(Draw(zero, 4), std::vector<std::uint32_t>(4, 0u));
}

TEST(RandomTest, RangesStayInsideTheirBoundsAndReachBothEnds) {
  RandomGenerator generator(7);
  struct Case {
    int min, max;
  };
  // The last case spans 4294967295 values, more than an int can hold, so a width computed in int
  // would overflow. Its minimum is written as a subtraction because 2147483648 is not an int
  // literal.
  for (const Case c : {Case{0, 2}, Case{-3, 4}, Case{-2147483647 - 1, 2147483647}}) {
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 4000; ++i) {
      const int value = generator.NextInt(c.min, c.max);
      ASSERT_GE(value, c.min);
      ASSERT_LT(value, c.max);
      sawMin |= value == c.min;
      // The maximum is exclusive: for 0..2 the highest value is 1.
      sawTop |= value == c.max - 1;
    }
    // Widths are 2, 7 and 4294967295. Only the two narrow ranges can be expected to hit both ends
    // in 4000 draws.
    if (c.max - static_cast<long long>(c.min) < 100) {
      EXPECT_TRUE(sawMin && sawTop) << c.min << ".." << c.max;
    }
  }
  EXPECT_EQ(generator.NextInt(5, 5), 5) << "an empty range gives its minimum";
  EXPECT_EQ(generator.NextInt(5, 1), 5);
  for (int i = 0; i < 4000; ++i) {
    const float value = generator.NextFloatInclusive(-1.0f, 1.0f);
    ASSERT_GE(value, -1.0f);
    ASSERT_LE(value, 1.0f);
    const double unit = generator.NextDouble();
    ASSERT_GE(unit, 0.0);
    ASSERT_LT(unit, 1.0);
  }
}

// With a run seed the shared generator and every clock-seeded generator replay; without one,
// two clock-seeded generators made at once still differ.
TEST(RandomTest, ARunSeedMakesSharedAndClockSeededGeneratorsReplay) {
  // Setting the seed again restarts the whole sequence. The result holds 12 values: 0 to 3 from
  // the shared generator, 4 to 7 from first, 8 to 11 from second.
  auto run = [] {
    Random::SetRunSeed(99);
    std::vector<int> values;
    for (int i = 0; i < 4; ++i) values.push_back(Random::Range(0, 1000));
    SystemRandom first, second;
    for (int i = 0; i < 4; ++i) values.push_back(first.Next(1000));
    for (int i = 0; i < 4; ++i) values.push_back(second.Next(1000));
    return values;
  };
  const auto once = run();
  EXPECT_EQ(run(), once);
  // Replaying must not mean that generators made under one run seed all give the same numbers.
  EXPECT_NE(std::vector<int>(once.begin() + 4, once.begin() + 8), std::vector<int>(once.begin() + 8, once.end()));

  Random::SetRunSeed(std::nullopt);
  EXPECT_FALSE(Random::RunSeed().has_value());
  SystemRandom a, b;
  std::vector<int> fromA, fromB;
  for (int i = 0; i < 8; ++i) {
    // The wide range makes eight equal pairs by chance practically impossible.
    fromA.push_back(a.Next(1 << 30));
    fromB.push_back(b.Next(1 << 30));
  }
  EXPECT_NE(fromA, fromB);
}

}  // namespace
