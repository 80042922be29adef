#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace engine {
class FieldVisitor;
}

// One sound channel: the audio player the boot scene gives it (its volume and loop flag are the
// player's own).
class SourceAgent {
 public:
  void Describe(engine::FieldVisitor& v);

  engine::Ref<engine::AudioSource> m_audioSource;
};
