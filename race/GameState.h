#pragma once

#include <cstdint>

// The race state kept by the race controller; the win screen reads it.
enum class GameState : std::int32_t {
  Idle = 0,  // after set-up and after a reset
  Run = 1,   // from the start of a race to its result
  Fail = 2,
  Win = 3,
};
