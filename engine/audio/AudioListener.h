#pragma once

namespace engine {

// What the player hears of every audio player at once: the master volume (mute is 0) and
// whether the sound goes to a sound device at all.
class AudioListener {
 public:
  // 0 to 1 (clamped), default 1; applies at once to whatever plays, and to the mixer when it opens.
  static void SetVolume(float volume);
  static float Volume();

  // Off by default: the mixer then opens on SDL's dummy driver, so tests and headless runs make
  // no sound and need no device, while clips still decode and play on time. The program turns
  // it on for a window before anything opens the mixer; once open, the mixer keeps its driver.
  static void SetDeviceOutput(bool enabled);
  static bool DeviceOutput();
};

}  // namespace engine
