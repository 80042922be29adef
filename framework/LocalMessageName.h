#pragma once

#include <cstdint>

// Message types on the message bus.
enum class LocalMessageName : std::int32_t {
  None = 0,
  CC_REFRESH_LANGUAGE = 1,
  CC_GAME_FAIL = 2,
  CC_GAME_WIN = 3,
  // Sent at once, without payload, by the race HUD when its start countdown ends.
  CC_CLICKGAMESTART_BUTTON = 4,
  // Sent at once, without payload, by the tap-to-play buttons of the result screens.
  CC_CLICKGAMERESTART_BUTTON = 5,
  // Sent at once by the race and the HUD at moments the player should hear; the payload is the
  // game's cue number (an enum of the race).
  CC_RACE_CUE = 6,
};
