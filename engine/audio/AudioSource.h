#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/assets/AssetRef.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace engine {

// An audio player: plays one clip at a time on a mixer channel of its own (taken at its first
// Play, given back when it is destroyed). The mixer is opened on first use (on SDL's dummy driver
// unless AudioListener asks for a device), so playback and its position behave the same headless.
//
// JSON fields: "clip" (resource path of an AudioClip), "volume" (0 to 1, default 1), "loop"
// (default false), "playOnAwake" (default false).
class AudioSource final : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource&) = delete;  // the channel is its own
  ~AudioSource() override;

  void Describe(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  std::shared_ptr<AudioClip> GetClip() const { return m_clip.Get(); }
  // Replacing the clip stops the one playing.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float Volume() const { return m_volume; }
  void SetVolume(float volume);
  bool Loop() const { return m_loop; }
  void SetLoop(bool loop) { m_loop = loop; }

  // Plays the clip from its beginning (cutting off what was playing); nothing without a clip.
  void Play();
  void Stop();
  // Pause holds the position; UnPause goes on from there.
  void Pause();
  void UnPause();
  // Playing and not paused.
  bool IsPlaying() const;
  bool IsPaused() const;
  // Seconds of the clip played since the last Play, as the mixer consumed them (grows past the
  // clip's length when looping).
  double Time() const;

 private:
  bool EnsureChannel();
  void Release();

  AssetRef<AudioClip> m_clip;
  float m_volume = 1.0f;
  bool m_loop = false;
  bool m_playOnAwake = false;
  int m_channel = -1;
  // The position, in bytes of the mixer's output: its count at the last Play, the bytes it made
  // while this source was paused, and its count when paused or stopped (none while it runs).
  bool m_played = false;
  std::uint64_t m_startBytes = 0;
  std::uint64_t m_heldBytes = 0;
  std::optional<std::uint64_t> m_frozenAt;
};

}  // namespace engine
