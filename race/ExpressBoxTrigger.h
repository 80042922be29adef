#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "race/BaseTrigger.h"
#include "riders/SpeedData.h"

// A parcel box that bursts when a rider runs into it: its loose parts near the rider fly off
// horizontally, away from the rider (with a burst of particles), and a rider on the ground gets a
// speed effect.
class ExpressBoxTrigger : public BaseTrigger {
 public:
  // Collects the loose parts: every rigid body on the box and its active descendants.
  void OnInit() override;
  void OnCollisionEnterHandler(BaseCharacter& character, const engine::ControllerColliderHit& hit) override;
  void Describe(engine::FieldVisitor& v) override;

  std::vector<engine::Ref<engine::Rigidbody>> m_rigidboys;  // the loose parts, filled by OnInit
  float m_intensity = 600.0f;  // speed given to each part that flies off, units per second
  float m_radius = 3.0f;       // reach of the burst around the rider, world units (inclusive)
  SpeedData m_speedData;       // the speed effect given to a rider on the ground
  engine::Ref<engine::ParticleEffect> m_burstParticle;  // bursts when parts fly off; optional
};
