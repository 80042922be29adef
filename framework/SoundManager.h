#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "framework/SourceAgent.h"

// Sound channels by index (SoundName), one audio player each. An index outside the channels, or
// a channel without a player, does nothing.
//
// Also the mute switch: kept in the player preferences under "SoundMute" (0 or 1), applied when
// the manager wakes, and toggled by the M key unless a text field is taking the typing.
class SoundManager final : public engine::Component {
 public:
  static constexpr const char* kMuteKey = "SoundMute";

  void Describe(engine::FieldVisitor& v) override;
  void Awake() override;
  void Update() override;

  // Silences (or restores) every channel at once and remembers the choice across runs.
  void SetMute(bool mute);
  bool IsMute() const { return m_mute; }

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

  bool m_mute = false;
};
