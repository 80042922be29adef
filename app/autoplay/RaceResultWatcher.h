#pragma once

#include <optional>

#include "app/autoplay/RaceResult.h"
#include "race/GameState.h"

// Watches the race controller and the result screens frame by frame, whoever plays: the
// autoplayer, a person in the window or a replayed script. A race counts when its result screen
// opens.
class RaceResultWatcher {
 public:
  // After every frame: the race's result when a result screen opened in that frame.
  std::optional<RaceResult> Observe();
  int Races() const { return m_races; }

 private:
  RaceResult Collect(bool win) const;

  GameState m_lastState = GameState::Idle;
  double m_startTime = 0.0;
  float m_seconds = 0.0f;
  bool m_resultOpen = false;
  int m_races = 0;
};
