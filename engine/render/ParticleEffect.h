#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A stream of simple particles (the wind streaks). The logic only switches emission on and off;
// the renderer spawns and moves the particles from these settings.
class ParticleEffect : public Component {
 public:
  void Play() { m_emitting = true; }
  void Stop() { m_emitting = false; }
  bool IsEmitting() const { return m_emitting; }

  float Rate() const { return m_rate; }
  float Lifetime() const { return m_lifetime; }
  float Speed() const { return m_speed; }
  float Size() const { return m_size; }
  Color GetColor() const { return m_color; }

  void Awake() override { m_emitting = m_playOnAwake; }
  void Describe(FieldVisitor& v) override;

 private:
  bool m_playOnAwake = true;
  float m_rate = 20.0f;      // particles per second while emitting
  float m_lifetime = 1.0f;   // seconds
  float m_speed = 5.0f;      // units per second along the object's forward axis
  float m_size = 0.1f;       // world units
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
  bool m_emitting = false;
};

}  // namespace engine
