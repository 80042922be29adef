#pragma once

#include <cstdint>

// Moments of the race's start the player should hear, sent on the message bus as CC_RACE_CUE's
// payload by the HUD; what happens to the riders reaches the sound through RiderEvents instead.
enum class RaceCue : std::int32_t {
  CountdownTick = 0,  // a number of the start countdown appears
  CountdownGo = 1,    // the countdown ends and the race starts
};
