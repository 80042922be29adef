#pragma once

#include <cstdint>

// The collision layers that the race scene and the piece and rider templates put objects on.
enum class LayerName : std::int32_t {
  BackGround = 8,  // background scenery
  Ground = 9,      // what riders drive on; their ground ray looks at this layer only
  Enemy = 10,      // obstacles
  Trigger = 11,    // trigger volumes of track elements
  Role = 12,       // riders
};
