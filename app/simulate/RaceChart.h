#pragma once

#include <string>

#include "app/simulate/RaceReport.h"

// An SVG chart of one race: each rider's distance behind the leader over time, one line per
// rider in its skin's colour, the player's drawn thicker.
class RaceChart {
 public:
  static std::string Svg(const RaceReport& report);
};
