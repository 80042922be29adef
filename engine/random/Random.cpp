/*
 * Keeps one process-wide state with two separate generators: one serves the direct draws, the
 * other only hands out seeds. Setting a run seed restarts both, so it must come before the first
 * draw that has to repeat.
 */
#include "engine/random/Random.h"

#include <chrono>

namespace engine {
namespace {

std::uint64_t ClockNow() {
  return static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

struct RandomState {
  std::optional<std::uint64_t> runSeed;
  RandomGenerator shared{ClockNow()};
  RandomGenerator seedStream{ClockNow() ^ 0x5DEECE66Dull};
  std::uint64_t clockCounter = 0;
};

// Built on first use, so a caller running during static initialisation still finds it ready.
RandomState& State() {
  static RandomState state;
  return state;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) { return State().shared.NextInt(minInclusive, maxExclusive); }
float Random::Range(float minInclusive, float maxInclusive) {
  return State().shared.NextFloatInclusive(minInclusive, maxInclusive);
}
float Random::Value() { return State().shared.NextFloatInclusive(0.0f, 1.0f); }

void Random::SetRunSeed(std::optional<std::uint64_t> seed) {
  auto& state = State();
  state.runSeed = seed;
  if (seed) {
    state.shared.Seed(*seed);
    // The XOR gives the seed stream a different start from the shared generator, and since their
    // states are separate, extra shared draws never shift the seeds handed out.
    state.seedStream.Seed(*seed ^ 0xA5A5A5A5DEADBEEFull);
  } else {
    state.shared.Seed(ClockNow());
    state.seedStream.Seed(ClockNow() ^ 0x5DEECE66Dull);
  }
}

std::optional<std::uint64_t> Random::RunSeed() { return State().runSeed; }

std::uint64_t Random::ClockSeed() {
  auto& state = State();
  if (state.runSeed) return (static_cast<std::uint64_t>(state.seedStream.NextU32()) << 32) | state.seedStream.NextU32();
  // Two generators made in the same clock tick still differ.
  return ClockNow() + 0x9E3779B97F4A7C15ull * ++state.clockCounter;
}

RandomGenerator& Random::Shared() { return State().shared; }

}  // namespace engine
