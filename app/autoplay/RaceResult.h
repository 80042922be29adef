#pragma once

#include <string>
#include <vector>

// What one race came to, as the player saw it on the result screen.
struct RaceResult {
  int race = 0;         // 1 for the first race of the run
  int place = 0;        // the player's place, 1 = first
  int riders = 0;
  float seconds = 0.0f;  // game time from the start to the finish or the fail
  std::string screen;   // "win" or "fail": the result screen that opened
  std::string title;    // the win screen's title ("Win" or "Fail"); empty on the fail screen
  std::vector<std::string> ranking;  // every rider by place, as the win screen lists them

  // "race 1: place 2 of 6, 41.35 s, win screen "Win", leaders Ann, Player, Bob".
  std::string Line() const;
};
