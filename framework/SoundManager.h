#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "framework/SourceAgent.h"

// Sound channels by index (SoundName), one audio player each. An index outside the channels, or
// a channel without a player, does nothing.
class SoundManager final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;

  // Plays `clip` from its start on the channel, replacing what it played; an empty clip is ignored.
  void PlaySound(int index, std::shared_ptr<engine::AudioClip> clip);
  void StopSound(int index);
  void PauseSound(int index);
  void UnPauseSound(int index);
  // The channel, or nullptr for an index outside the channels.
  SourceAgent* GetSourceAgent(int index);

  std::vector<SourceAgent> m_agents;

 private:
  engine::AudioSource* Player(int index);
};
