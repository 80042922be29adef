#pragma once

#include <cstdint>

// Keys of the game-flow states.
enum class StateName : std::int32_t {
  LoadingLevelState = 0,
  LevelState = 1,
};
