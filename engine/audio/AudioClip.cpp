#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view signature) {
  return bytes.size() >= at + signature.size() && std::memcmp(bytes.data() + at, signature.data(), signature.size()) == 0;
}

bool MatchesType(std::span<const std::uint8_t> bytes, AudioType type) {
  switch (type) {
    case AudioType::Unknown: return true;
    case AudioType::Wav: return StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE");
    case AudioType::Aiff: return StartsWith(bytes, 0, "FORM") && (StartsWith(bytes, 8, "AIFF") || StartsWith(bytes, 8, "AIFC"));
    case AudioType::OggVorbis: return StartsWith(bytes, 0, "OggS");
    case AudioType::Flac: return StartsWith(bytes, 0, "fLaC");
    case AudioType::Mpeg:
      // An ID3 tag, or straight into an MPEG frame sync.
      return StartsWith(bytes, 0, "ID3") || (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0);
  }
  return false;
}

const char* TypeName(AudioType type) {
  switch (type) {
    case AudioType::Unknown: return "audio";
    case AudioType::Wav: return "WAV";
    case AudioType::Aiff: return "AIFF";
    case AudioType::OggVorbis: return "Ogg Vorbis";
    case AudioType::Mpeg: return "MPEG";
    case AudioType::Flac: return "FLAC";
  }
  return "audio";
}

constexpr int kSilentFrequency = 22050;

bool OpenMixer(int frequency, int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Blocks of about 23 ms whatever the rate, so a pause or a stop lands as soon at any rate.
  const int blockSamples = frequency >= MIX_DEFAULT_FREQUENCY ? 1024 : 512;
  if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, channels, blockSamples) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // A mute chosen before the first sound holds from the first sample on.
  AudioListener::SetVolume(AudioListener::Volume());
  return true;
}

// The dummy driver mixes into nothing; it wins over SDL_AUDIODRIVER in the environment, since a
// run that asked for no device must not take one. Nobody hears it, so it mixes in the format our
// sounds are made in (16-bit mono at 22050 Hz): loading a clip copies its samples instead of
// resampling them to stereo at twice the rate, which was most of a headless race's start.
bool OpenSilentMixer() {
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  return OpenMixer(kSilentFrequency, 1);
}

int BytesPerSample(Uint16 format) { return static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8); }

}  // namespace

bool AudioClip::EnsureMixerOpen(std::string* error) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) != 0) return true;
  if (!AudioListener::DeviceOutput()) {
    if (OpenSilentMixer()) return true;
  } else {
    if (OpenMixer(MIX_DEFAULT_FREQUENCY, 2)) return true;
    // No sound device (a server, a container): the dummy driver, so clips still decode and play
    // on time.
    const std::string reason = SDL_GetError();
    if (OpenSilentMixer()) {
      Log::Info("Audio: no sound device (" + reason + "), using the dummy audio driver");
      return true;
    }
  }
  if (error) *error = std::string("the audio mixer could not be opened: ") + SDL_GetError();
  return false;
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> encoded, AudioType type,
                                             std::string* error) {
  auto fail = [error](std::string text) -> std::shared_ptr<AudioClip> {
    if (error) *error = std::move(text);
    return nullptr;
  };
  if (encoded.empty()) return fail("audio clip is empty");
  if (!MatchesType(encoded, type)) return fail(std::string("the bytes do not look like ") + TypeName(type) + " audio");
  std::string mixerError;
  if (!EnsureMixerOpen(&mixerError)) return fail(mixerError);
  if (encoded.size() > static_cast<std::size_t>(INT32_MAX)) return fail("audio clip is too large");

  SDL_RWops* stream = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
  if (!stream) return fail(std::string("audio clip could not be read: ") + SDL_GetError());
  Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
  if (!chunk) return fail(std::string(TypeName(type)) + " clip could not be decoded: " + Mix_GetError());

  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const double bytesPerSecond = static_cast<double>(frequency) * channels * BytesPerSample(format);
  const double length = bytesPerSecond > 0.0 ? chunk->alen / bytesPerSecond : 0.0;
  return std::shared_ptr<AudioClip>(new AudioClip(chunk, length));
}

const AssetType& AudioClip::StaticAssetType() {
  static const AssetType type{
      "AudioClip",
      {".wav", ".ogg"},
      [](const std::vector<std::uint8_t>& bytes, const std::string&, std::string&) -> std::shared_ptr<void> {
        return std::make_shared<std::vector<std::uint8_t>>(bytes);
      },
      [](const std::shared_ptr<void>& parsed, const std::string& file, const std::string&,
         std::string& error) -> std::shared_ptr<Asset> {
        const auto& bytes = *static_cast<const std::vector<std::uint8_t>*>(parsed.get());
        const std::string extension = std::filesystem::path(file).extension().string();
        const AudioType type = extension == ".wav"   ? AudioType::Wav
                               : extension == ".ogg" ? AudioType::OggVorbis
                                                     : AudioType::Unknown;
        std::string why;
        auto clip = Decode(bytes, type, &why);
        if (!clip) error = file + ": " + why;
        return clip;
      },
      AssetType::Form::Bytes};
  return type;
}

AudioClip::~AudioClip() { Mix_FreeChunk(static_cast<Mix_Chunk*>(m_chunk)); }

std::uint32_t AudioClip::SampleBytes() const { return static_cast<Mix_Chunk*>(m_chunk)->alen; }

}  // namespace engine
