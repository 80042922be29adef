#include "engine/audio/AudioSource.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/log/Log.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

namespace {

// Bytes of output the mixer has made since it opened, counted once a block after mixing. A
// source's position is the bytes made since its Play, less those made while it was paused: a
// counting effect on its channel would have to be registered anew at every play (the mixer drops
// a channel's effects when it stops), and the mixer allocates each registration.
std::atomic<std::uint64_t> g_mixedBytes{0};

// Runs on the mixer's thread for every block it mixes.
void CountMixedOutput(void*, Uint8*, int length) {
  g_mixedBytes.fetch_add(static_cast<std::uint64_t>(length), std::memory_order_relaxed);
}

std::uint64_t MixedBytes() { return g_mixedBytes.load(std::memory_order_relaxed); }

// Mixer channels handed to audio players; the mixer's count grows when all are taken.
std::vector<bool>& ChannelsInUse() {
  static std::vector<bool> inUse;
  return inUse;
}

int AcquireChannel() {
  auto& inUse = ChannelsInUse();
  const int allocated = Mix_AllocateChannels(-1);
  if (static_cast<int>(inUse.size()) < allocated) inUse.resize(static_cast<std::size_t>(allocated), false);
  for (std::size_t i = 0; i < inUse.size(); ++i) {
    if (!inUse[i]) {
      inUse[i] = true;
      return static_cast<int>(i);
    }
  }
  const int grown = std::max(8, allocated * 2);
  Mix_AllocateChannels(grown);
  const int first = static_cast<int>(inUse.size());
  inUse.resize(static_cast<std::size_t>(grown), false);
  inUse[static_cast<std::size_t>(first)] = true;
  return first;
}

void ReleaseChannel(int channel) {
  auto& inUse = ChannelsInUse();
  if (channel >= 0 && channel < static_cast<int>(inUse.size())) inUse[static_cast<std::size_t>(channel)] = false;
}

double BytesPerSecond() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return 0.0;
  return static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
}

constexpr std::size_t kReservedPathLength = 64;

int MixerVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

AudioSource::~AudioSource() { Release(); }

void AudioSource::Describe(FieldVisitor& v) {
  v("clip", m_clip);
  v("volume", m_volume);
  v("loop", m_loop);
  v("playOnAwake", m_playOnAwake);
}

void AudioSource::Awake() {
  // A channel takes one clip after another; room for their paths now keeps that allocation-free.
  m_clip.ReservePath(kReservedPathLength);
  if (m_playOnAwake) Play();
}

void AudioSource::OnDestroy() { Release(); }

void AudioSource::Release() {
  if (m_channel < 0) return;
  Mix_HaltChannel(m_channel);
  ReleaseChannel(m_channel);
  m_channel = -1;
}

bool AudioSource::EnsureChannel() {
  if (m_channel >= 0) return true;
  std::string error;
  if (!AudioClip::EnsureMixerOpen(&error)) {
    Log::Error("AudioSource: " + error);
    return false;
  }
  // The mixer stays open once opened, so one registration counts for the whole run.
  static const bool counting = (Mix_SetPostMix(CountMixedOutput, nullptr), true);
  (void)counting;
  m_channel = AcquireChannel();
  return true;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (m_channel >= 0) Stop();  // before the old clip's samples may go
  m_clip.Repoint(std::move(clip));
}

void AudioSource::SetVolume(float volume) {
  m_volume = std::clamp(volume, 0.0f, 1.0f);
  if (m_channel >= 0) Mix_Volume(m_channel, MixerVolume(m_volume));
}

void AudioSource::Play() {
  if (!m_clip || !EnsureChannel()) return;
  Mix_HaltChannel(m_channel);
  Mix_Volume(m_channel, MixerVolume(m_volume));
  if (Mix_PlayChannel(m_channel, static_cast<Mix_Chunk*>(m_clip->NativeChunk()), m_loop ? -1 : 0) < 0)
    Log::Error(std::string("AudioSource: cannot play the clip: ") + Mix_GetError());
  // Read once the channel holds the clip: the clip's first block is mixed after this count.
  m_played = true;
  m_startBytes = MixedBytes();
  m_heldBytes = 0;
  m_frozenAt.reset();
}

void AudioSource::Stop() {
  if (m_channel < 0) return;
  Mix_HaltChannel(m_channel);
  if (!m_frozenAt) m_frozenAt = MixedBytes();
}

void AudioSource::Pause() {
  if (m_channel < 0 || !Mix_Playing(m_channel) || Mix_Paused(m_channel)) return;
  Mix_Pause(m_channel);
  m_frozenAt = MixedBytes();
}

void AudioSource::UnPause() {
  if (m_channel < 0 || !Mix_Paused(m_channel)) return;
  Mix_Resume(m_channel);
  if (m_frozenAt) m_heldBytes += MixedBytes() - *m_frozenAt;
  m_frozenAt.reset();
}

bool AudioSource::IsPlaying() const { return m_channel >= 0 && Mix_Playing(m_channel) && !Mix_Paused(m_channel); }

bool AudioSource::IsPaused() const { return m_channel >= 0 && Mix_Playing(m_channel) && Mix_Paused(m_channel); }

double AudioSource::Time() const {
  const double rate = BytesPerSecond();
  if (!m_played || rate <= 0.0) return 0.0;
  const std::uint64_t now = m_frozenAt.value_or(MixedBytes());
  const std::uint64_t played = now - m_startBytes - std::min(m_heldBytes, now - m_startBytes);
  const double seconds = static_cast<double>(played) / rate;
  // A clip played once stops at its end; the mixer's count goes on.
  const std::shared_ptr<AudioClip> clip = m_clip.Get();
  return !m_loop && clip ? std::min(seconds, clip->LengthSeconds()) : seconds;
}

}  // namespace engine
