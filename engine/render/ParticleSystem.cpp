#include "engine/render/ParticleSystem.h"

#include "engine/app/Engine.h"
#include "engine/render/ParticleEffect.h"

namespace engine {

ParticleSystem& ParticleSystem::Current() { return Engine::Current().GetParticles(); }

void ParticleSystem::Add(ParticleEffect& effect) { m_effects.Add(effect, effect.m_listSlot); }

void ParticleSystem::Remove(ParticleEffect& effect) { m_effects.Remove(effect.m_listSlot); }

void ParticleSystem::Step(float deltaTime) {
  // Advancing calls no game code, so the list cannot change underneath.
  m_effects.ForEach([&](ParticleEffect& effect) { effect.Advance(deltaTime, m_spread); });
}

}  // namespace engine
