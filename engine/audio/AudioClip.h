#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// Audio file formats a clip can be decoded from. Unknown lets the decoder tell by the bytes;
// any other value is also checked against the file's signature.
enum class AudioType { Unknown, Wav, Aiff, OggVorbis, Mpeg, Flac };

// A sound decoded into the mixer's output format, ready for an audio player. Owns its samples.
// Also a resource kind: "Sound/Click" loads Sound/Click.wav or Sound/Click.ogg.
class AudioClip final : public Asset {
 public:
  ~AudioClip() override;
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  // Decodes a whole audio file held in memory. Opens the mixer first if nobody has (see
  // EnsureMixerOpen). Fails with a clear error on damaged bytes.
  static std::shared_ptr<AudioClip> Decode(std::span<const std::uint8_t> encoded, AudioType type,
                                           std::string* error = nullptr);

  // Opens SDL's audio and the mixer for the process if nobody has yet: the default device when
  // AudioListener::DeviceOutput() asks for one and there is one, else the dummy driver. False
  // (with the reason) only if even that fails. Main thread only.
  static bool EnsureMixerOpen(std::string* error = nullptr);

  // The resource kind: the worker reads the file, the main thread decodes it (the mixer is
  // opened there).
  static const AssetType& StaticAssetType();

  double LengthSeconds() const { return m_lengthSeconds; }
  // Size of the decoded samples in the mixer's format.
  std::uint32_t SampleBytes() const;
  // The mixer's chunk (a Mix_Chunk*) for the engine's audio players; never null.
  void* NativeChunk() const { return m_chunk; }

 private:
  AudioClip(void* chunk, double lengthSeconds) : m_chunk(chunk), m_lengthSeconds(lengthSeconds) {}

  void* m_chunk;
  double m_lengthSeconds;
};

}  // namespace engine
