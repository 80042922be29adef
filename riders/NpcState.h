#pragma once

#include <cstdint>

// A computer rider's state machine.
enum class NpcState : std::int32_t {
  Idle = 0,
  Run = 1,
  Rollover = 2,
  Win = 3,
};
