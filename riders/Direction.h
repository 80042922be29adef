#pragma once

#include <cstdint>

// On which side of a rider something is (see DirectionUnit).
enum class Direction : std::int32_t {
  None = 0,
  Front = 1,
  Back = 2,
  Left = 3,
  Right = 4,
  Top = 5,
  Bottom = 6,
};
