#pragma once

#include <cstdint>

// What kind of track element a piece carries. Each intermediate element class reports its own;
// nothing in the race branches on it.
enum class ElementType : std::int32_t {
  Tile = 0,
  Enemy = 1,
  Trigger = 2,
};
