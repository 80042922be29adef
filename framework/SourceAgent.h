#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

namespace engine {
class FieldVisitor;
}

// One sound channel: the audio player the boot scene gives it, with the channel's playback settings.
class SourceAgent {
 public:
  void Describe(engine::FieldVisitor& v);

  engine::Ref<engine::AudioSource> m_audioSource;
};
