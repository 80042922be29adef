#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one headless race did, written as JSON per race and read back for the batch summary.
struct RaceReport {
  // Something that happened to a rider, at race time `t`. The texts are fixed names.
  struct Event {
    float t = 0.0f;
    const char* type = "";    // "effect", "attack", "crash" or "fall"
    const char* kind = "";    // effect: "speedBand", "jumpBoard", "manholeCover", "hydrant", "parcelBox";
                              // attack: "given", "received"; crash: "into" (ran into `other`, ahead),
                              // "fromBehind" (`other` ran into this rider); fall: "drop", "fallDown", ...
    const char* side = "";    // attacks: "left" or "right", where the victim was seen from the attacker
    int other = -1;           // attacks and crashes: index of the other rider in `riders`
  };

  struct Rider {
    std::string name;
    std::int32_t skinIndex = 0;
    std::string colour;         // the skin's UI colour, "#rrggbb"
    bool player = false;
    std::vector<float> z;       // world z at every sample, from the start signal on
    std::int32_t falls = 0;     // times the rider went into its rollover
    std::int32_t finalRanking = 0;  // 1 = leader
    std::vector<Event> events;      // in the order they happened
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
  // Riders that stopped for good for no reason the race knows: no progress over the last
  // `seconds` of samples, no fall, and still short of the finish line.
  int StalledRiders(float seconds = 3.0f) const;
  static std::string FileName(std::int32_t index);  // "race-0007.json"
};
