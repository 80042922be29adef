#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one headless race did, written as JSON per race and read back for the batch summary.
struct RaceReport {
  struct Rider {
    std::string name;
    std::int32_t skinIndex = 0;
    std::string colour;         // the skin's UI colour, "#rrggbb"
    bool player = false;
    std::vector<float> z;       // world z at every sample, from the start signal on
    std::int32_t falls = 0;     // times the rider went into its rollover
    std::int32_t finalRanking = 0;  // 1 = leader
  };

  std::int32_t index = 0;
  std::uint64_t seed = 0;     // the race's own seed, derived from the batch seed and the index
  std::string difficulty;
  float trackStartZ = 0.0f;
  float trackLength = 0.0f;
  float sampleSeconds = 0.25f;
  std::vector<Rider> riders;
  std::string outcome;        // "win", "fail" or "unfinished"
  std::string failCause;      // with "fail": "hydrant" or "edge"
  std::string reason;         // why the race ended so, in words
  float raceSeconds = 0.0f;   // game time from the start signal to the result
  std::vector<std::string> ranking;  // rider names, leader first, at the result

  std::string ToJson() const;

  const Rider* Player() const;
  // Leader's z minus last rider's z at the last sample; 0 without riders.
  float FinishGap() const;
  static std::string FileName(std::int32_t index);  // "race-0007.json"
};
