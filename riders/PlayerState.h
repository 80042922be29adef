#pragma once

#include <cstdint>

// The player rider's state machine.
enum class PlayerState : std::int32_t {
  Idle = 0,
  Run = 1,
  Rollover = 2,
  Win = 3,
  Fail = 4,
};
