#include "engine/render/ParticleEffect.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/random/RandomGenerator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

namespace {
constexpr std::size_t kBurstsReserved = 4;
}  // namespace

void ParticleEffect::OnEnable() {
  // A fresh stream: nothing of what was shown before it was disabled, or of a cloned original.
  m_particles.clear();
  // Room for the stream at its rate and a few bursts on top (riders in a pack crash again before
  // the last crash's dust has settled). That is all the effect ever holds, so a running effect
  // never allocates: a burst beyond it takes the place of the oldest particles.
  const float steady = std::max(m_rate, 0.0f) * std::max(m_lifetime, 0.01f);
  m_capacity = std::min<std::size_t>(
      kMaxParticles, static_cast<std::size_t>(steady) + 2 + kBurstsReserved * static_cast<std::size_t>(std::max(m_burstCount, 0)));
  m_particles.reserve(m_capacity);
  m_pending = 0.0f;
  m_burstPending = 0;
  ParticleSystem::Current().Add(*this);
}

void ParticleEffect::OnDisable() {
  ParticleSystem::Current().Remove(*this);
  m_particles.clear();
  m_burstPending = 0;
}

void ParticleEffect::Advance(float deltaTime, RandomGenerator& spread) {
  const float lifetime = std::max(m_lifetime, 0.01f);
  for (Particle& p : m_particles) {
    p.age += deltaTime;
    p.velocity.y -= m_gravity * deltaTime;
    p.position += p.velocity * deltaTime;
  }
  std::erase_if(m_particles, [&](const Particle& p) { return p.age >= lifetime; });
  if (!m_emitting && m_burstPending == 0) return;
  const Transform& transform = GetTransform();
  const glm::vec3 origin = transform.Position();
  const glm::quat turn = transform.Rotation();
  const glm::vec3 forward = turn * glm::vec3(0.0f, 0.0f, 1.0f);
  const glm::vec3 right = turn * glm::vec3(1.0f, 0.0f, 0.0f);
  const glm::vec3 up = turn * glm::vec3(0.0f, 1.0f, 0.0f);
  // A burst scatters over a cone around forward, each particle at its own speed. Particles are
  // kept oldest first, so making room drops the front.
  const std::size_t burst = std::min(m_burstPending, m_capacity);
  const std::size_t free = m_capacity - std::min(m_particles.size(), m_capacity);
  if (burst > free) m_particles.erase(m_particles.begin(), m_particles.begin() + static_cast<std::ptrdiff_t>(burst - free));
  for (m_burstPending = burst; m_burstPending > 0; --m_burstPending) {
    const glm::vec3 jitter = (right * spread.NextFloatInclusive(-1.0f, 1.0f) + up * spread.NextFloatInclusive(-1.0f, 1.0f)) * m_spread;
    const float pace = spread.NextFloatInclusive(0.4f, 1.0f);
    m_particles.push_back(Particle{origin + jitter * m_size * 4.0f, glm::normalize(forward + jitter) * m_speed * pace, 0.0f});
  }
  m_burstPending = 0;
  if (!m_emitting) return;
  m_pending += m_rate * deltaTime;
  while (m_pending >= 1.0f && m_particles.size() < m_capacity) {
    m_pending -= 1.0f;
    const float across = spread.NextFloatInclusive(-1.0f, 1.0f);
    const float along = spread.NextFloatInclusive(-1.0f, 1.0f);
    const glm::vec3 jitter = (right * across + up * along) * m_spread;
    m_particles.push_back(Particle{origin + jitter * m_size * 4.0f, (forward + jitter) * m_speed, 0.0f});
  }
  m_pending = std::min(m_pending, 1.0f);
}

void ParticleEffect::Describe(FieldVisitor& v) {
  v("m_playOnAwake", m_playOnAwake);
  v("m_rate", m_rate);
  v("m_lifetime", m_lifetime);
  v("m_speed", m_speed);
  v("m_size", m_size);
  v("m_color", m_color);
  v("m_spread", m_spread);
  v("m_gravity", m_gravity);
  v("m_burstCount", m_burstCount);
}

}  // namespace engine
