#pragma once

#include <cstdint>

// Sound channels of the sound manager.
enum class SoundName : std::int32_t {
  UI = 0,
  background = 1,
};
