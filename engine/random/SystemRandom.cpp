/*
 * Wraps a private generator, seeded from the engine's seed source or by the caller, so its draws
 * do not advance the shared one after construction.
 */
#include "engine/random/SystemRandom.h"

#include "engine/random/Random.h"

namespace engine {

SystemRandom::SystemRandom() : m_generator(Random::ClockSeed()) {}
SystemRandom::SystemRandom(std::uint64_t seed) : m_generator(seed) {}
int SystemRandom::Next(int maxExclusive) { return m_generator.NextInt(0, maxExclusive); }
int SystemRandom::Next(int minInclusive, int maxExclusive) { return m_generator.NextInt(minInclusive, maxExclusive); }
double SystemRandom::NextDouble() { return m_generator.NextDouble(); }

}  // namespace engine
