#pragma once

#include "race/RaceCue.h"

// Sends race cues on the message bus at once; the music controller turns them into sound, so the
// screens say what happened and never touch audio.
class RaceCues {
 public:
  static void Send(RaceCue cue);
};
