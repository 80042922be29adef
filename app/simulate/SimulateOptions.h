#pragma once

#include <cstdint>
#include <string>

// What `bikerace simulate` runs: a batch of headless races driven by the autopilot.
struct SimulateOptions {
  bool enabled = false;          // the sub-command was given
  std::uint64_t seed = 1;        // with the race's index, decides everything in a race
  int races = 1;
  std::string difficulty = "Normal";  // Simple, Normal or Difficult
  int jobs = 0;                  // races run at once; 0: the core count
  std::string out = ".";         // folder of the reports
  float maxRaceSeconds = 240.0f;  // game time after which a race counts as unfinished
};
