#pragma once

#include <cstdint>

// Sound channels of the sound manager.
enum class SoundName : std::int32_t {
  UI = 0,
  background = 1,
  // The race's effects (jumps, bands, crashes, bursts), so that they never cut off a screen's sound.
  effect = 2,
};
