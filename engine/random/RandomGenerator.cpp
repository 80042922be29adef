/*
 * Expands a 64-bit seed into four 32-bit words and steps them with shifts, rotates and XORs; the
 * integer and real draws each scale one such step, so every non-empty draw advances the state
 * once.
 */
#include "engine/random/RandomGenerator.h"

namespace engine {
namespace {

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

RandomGenerator::RandomGenerator(std::uint64_t seed) { Seed(seed); }

void RandomGenerator::Seed(std::uint64_t seed) {
  std::uint64_t state = seed;
  for (auto& word : m_s) word = static_cast<std::uint32_t>(SplitMix(state) >> 16);
  // An all-zero state would stay zero forever, since the step only XORs and rotates the words.
  if ((m_s[0] | m_s[1] | m_s[2] | m_s[3]) == 0) m_s[0] = 1;
}

std::uint32_t RandomGenerator::NextU32() {
  const std::uint32_t result = Rotl(m_s[1] * 5, 7) * 9;
  const std::uint32_t t = m_s[1] << 9;
  m_s[2] ^= m_s[0];
  m_s[3] ^= m_s[1];
  m_s[1] ^= m_s[2];
  m_s[0] ^= m_s[3];
  m_s[2] ^= t;
  m_s[3] = Rotl(m_s[3], 11);
  return result;
}

double RandomGenerator::NextDouble() { return (NextU32() >> 8) * (1.0 / 16777216.0); }

int RandomGenerator::NextInt(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first because the full int range spans 4294967295, which overflows int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // The high half of the product scales the draw without a modulo: a draw of 2147483648 with span
  // 6 gives 3.
  return static_cast<int>(minInclusive + static_cast<std::int64_t>((static_cast<std::uint64_t>(NextU32()) * span) >> 32));
}

float RandomGenerator::NextFloatInclusive(float minInclusive, float maxInclusive) {
  const double unit = NextU32() * (1.0 / 4294967295.0);  // [0, 1], both ends reachable
  return static_cast<float>(minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * unit);
}

}  // namespace engine
