/*
 * Keeps the master volume and the device choice in process-wide variables, so both can be set
 * before the mixer opens.
 */
#include "engine/audio/AudioListener.h"

#include <SDL_mixer.h>

#include <algorithm>

namespace engine {
namespace {

float g_volume = 1.0f;
bool g_deviceOutput = false;

bool MixerOpen() {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

}  // namespace

void AudioListener::SetVolume(float volume) {
  g_volume = std::clamp(volume, 0.0f, 1.0f);
  // Adding 0.5 rounds to the nearest step: with a maximum of 128, 0.3 gives 38.9, cut to 38.
  if (MixerOpen()) Mix_MasterVolume(static_cast<int>(g_volume * MIX_MAX_VOLUME + 0.5f));
}

float AudioListener::Volume() { return g_volume; }

void AudioListener::SetDeviceOutput(bool enabled) { g_deviceOutput = enabled; }

bool AudioListener::DeviceOutput() { return g_deviceOutput; }

}  // namespace engine
