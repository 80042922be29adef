#pragma once

#include <cstdint>

// What a track element did to a rider that met it.
enum class RiderEffect : std::int32_t {
  SpeedBand = 0,     // a speed band, or the speed strip of a jump board
  JumpBoard = 1,     // launched by a jump board
  ManholeCover = 2,
  Hydrant = 3,       // touched a fire hydrant (only the player loses by it)
  ParcelBox = 4,     // burst a parcel box
};
