#pragma once

#include <cstdint>

// The kind of a fall. Riders raise only Drop (off the track sideways); every other kind turns the
// bike into a ragdoll alike.
enum class RolloverType : std::int32_t {
  Null = 0,
  Attack = 1,
  FallDown = 2,
  HitDead = 3,
  Drop = 4,
};
