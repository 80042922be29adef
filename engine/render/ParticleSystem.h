#pragma once

#include "engine/core/RegistrationList.h"
#include "engine/random/RandomGenerator.h"

namespace engine {

class ParticleEffect;

// Every enabled particle effect, advanced once per frame right after animation, headless as well
// as drawn, so that the same frames give the same particles. One per engine; drawing only reads
// the particles.
class ParticleSystem {
 public:
  static ParticleSystem& Current();

  void Add(ParticleEffect& effect);
  void Remove(ParticleEffect& effect);
  // Ages, moves and emits the particles of each enabled effect in the order they were enabled.
  void Step(float deltaTime);
  const RegistrationList<ParticleEffect>& Effects() const { return m_effects; }

 private:
  RegistrationList<ParticleEffect> m_effects;
  // The particles' spread only, never the game's generators: seeded alike in every engine.
  RandomGenerator m_spread{0x9e3779b9u};
};

}  // namespace engine
