#include "engine/render/ParticleEffect.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void ParticleEffect::Describe(FieldVisitor& v) {
  v("m_playOnAwake", m_playOnAwake);
  v("m_rate", m_rate);
  v("m_lifetime", m_lifetime);
  v("m_speed", m_speed);
  v("m_size", m_size);
  v("m_color", m_color);
}

}  // namespace engine
