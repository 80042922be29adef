#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/RegistrationList.h"
#include "engine/scene/Component.h"

namespace engine {

class RandomGenerator;

// Simple particles: a stream (the wind streaks) and bursts (dust of a crash, bits of a box). The
// logic switches the stream on and off and asks for bursts; the particle system advances the
// particles once per frame from these settings, and drawing shows them. Particles live in world
// space and are dropped when the effect is disabled.
//
// JSON fields: "m_playOnAwake", "m_rate" (stream particles per second), "m_lifetime" (seconds),
// "m_speed" (along the object's forward axis), "m_size", "m_color", "m_spread" (how far directions
// scatter from forward: 0 a straight line, 1 about 45 degrees), "m_gravity" (units per second
// squared, downward), "m_burstCount" (particles of one Burst()).
class ParticleEffect : public Component {
 public:
  struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;  // seconds
  };
  static constexpr std::size_t kMaxParticles = 2000;

  void Play() { m_emitting = true; }
  void Stop() { m_emitting = false; }
  bool IsEmitting() const { return m_emitting; }
  // m_burstCount particles at once, born at the next advance where the object is then; safe to
  // ask from physics reports, as nothing is drawn or spread until then.
  void Burst() { m_burstPending = std::min<std::size_t>(m_burstPending + static_cast<std::size_t>(std::max(m_burstCount, 0)), kMaxParticles); }

  float Rate() const { return m_rate; }
  float Lifetime() const { return m_lifetime; }
  float Speed() const { return m_speed; }
  float Size() const { return m_size; }
  Color GetColor() const { return m_color; }
  float Spread() const { return m_spread; }
  float Gravity() const { return m_gravity; }
  const std::vector<Particle>& Particles() const { return m_particles; }
  // The most particles the effect holds at once, fixed when it is enabled: the stream at its rate
  // and a few bursts.
  std::size_t Capacity() const { return m_capacity; }

  // One frame of the simulation: ages and moves the particles, drops the expired ones, then emits
  // at the object's pose while emitting. Called by the particle system.
  void Advance(float deltaTime, RandomGenerator& spread);

  void Awake() override { m_emitting = m_playOnAwake; }
  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  friend class ParticleSystem;

  bool m_playOnAwake = true;
  float m_rate = 20.0f;      // particles per second while emitting
  float m_lifetime = 1.0f;   // seconds
  float m_speed = 5.0f;      // units per second along the object's forward axis
  float m_size = 0.1f;       // world units
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
  float m_spread = 0.15f;
  float m_gravity = 0.0f;
  std::int32_t m_burstCount = 30;
  bool m_emitting = false;
  std::size_t m_burstPending = 0;
  std::vector<Particle> m_particles;  // oldest first
  std::size_t m_capacity = 0;
  float m_pending = 0.0f;  // particles owed to the emission rate
  RegistrationList<ParticleEffect>::Slot m_listSlot;
};

}  // namespace engine
