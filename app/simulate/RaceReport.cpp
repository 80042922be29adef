/*
 * Names a race's report file, answers questions about how its riders ended up and writes the whole
 * report as JSON. The gap and stall queries work from the z samples of each rider, taken
 * sampleSeconds apart, and none of the methods changes the report.
 */
#include "app/simulate/RaceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/serialize/JsonWriter.h"

namespace {

// Millimetres: enough for a chart, and short numbers keep a report small and easy to diff.
double Rounded(float value) { return std::round(static_cast<double>(value) * 1000.0) / 1000.0; }

}  // namespace

// Pads to four digits, so 7 gives race-0007.json and names sort in race order up to 9999; larger
// numbers make longer names.
std::string RaceReport::FileName(std::int32_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "race-%04d.json", static_cast<int>(index));
  return name;
}

// The result points into `riders`, so it holds only until that list changes; it is null when no
// rider is marked as the player.
const RaceReport::Rider* RaceReport::Player() const {
  for (const Rider& rider : riders)
    if (rider.player) return &rider;
  return nullptr;
}

// Takes each rider's own last sample, even if its samples stop earlier than the others'. Ends at
// 480, 455 and 470 give 25; a single rider or none gives 0.
float RaceReport::FinishGap() const {
  float lead = 0.0f, last = 0.0f;
  bool any = false;
  for (const Rider& rider : riders) {
    if (rider.z.empty()) continue;
    const float z = rider.z.back();
    lead = any ? std::max(lead, z) : z;
    last = any ? std::min(last, z) : z;
    any = true;
  }
  return any ? lead - last : 0.0f;
}

int RaceReport::StalledRiders(float seconds) const {
  // Adding a half makes the cast round to the nearest sample: 3 s at 0.5 s a sample is a window of
  // 6. sampleSeconds must be above zero.
  const std::size_t window = static_cast<std::size_t>(seconds / sampleSeconds + 0.5f);
  const float finish = trackStartZ + trackLength;
  int stalled = 0;
  for (const Rider& rider : riders) {
    // Looking back 6 samples from the last takes at least 7. Riders that fell are not counted as
    // stalled.
    if (rider.falls > 0 || window == 0 || rider.z.size() <= window) continue;
    const float last = rider.z.back();
    // Only the two ends of the window are compared, and a rider at or past the finish may stand
    // still.
    if (last < finish && std::fabs(last - rider.z[rider.z.size() - 1 - window]) < 0.01f) ++stalled;
  }
  return stalled;
}

std::string RaceReport::ToJson() const {
  engine::JsonWriter json;
  json.BeginObject();
  json.Key("race").Value(index);
  json.Key("seed").Value(seed);
  json.Key("difficulty").Value(difficulty);
  json.Key("track").BeginObject();
  json.Key("startZ").Value(Rounded(trackStartZ));
  json.Key("length").Value(Rounded(trackLength));
  json.EndObject();
  json.Key("sampleSeconds").Value(static_cast<double>(sampleSeconds));
  json.Key("riders").BeginArray();
  for (const Rider& rider : riders) {
    json.BeginObject();
    json.Key("name").Value(rider.name);
    json.Key("player").Value(rider.player);
    json.Key("skin").Value(rider.skinIndex);
    json.Key("colour").Value(rider.colour);
    json.Key("falls").Value(rider.falls);
    json.Key("finalRanking").Value(rider.finalRanking);
    json.Key("z").BeginArray();
    for (float z : rider.z) json.Value(Rounded(z));
    json.EndArray();
    json.Key("events").BeginArray();
    for (const Event& event : rider.events) {
      json.BeginObject();
      json.Key("t").Value(Rounded(event.t));
      json.Key("event").Value(event.type);
      json.Key("kind").Value(event.kind);
      // Tests the first character, so `side` may be empty, which leaves the key out, but must not
      // be null.
      if (*event.side) json.Key("side").Value(event.side);
      // The index becomes a name here, so a reader needn't know the riders' order; -1 leaves the
      // key out.
      if (event.other >= 0 && event.other < static_cast<int>(riders.size()))
        json.Key("rider").Value(riders[static_cast<std::size_t>(event.other)].name);
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndArray();
  json.Key("result").BeginObject();
  json.Key("outcome").Value(outcome);
  if (!failCause.empty()) json.Key("failCause").Value(failCause);
  json.Key("reason").Value(reason);
  json.Key("seconds").Value(Rounded(raceSeconds));
  json.EndObject();
  json.Key("ranking").BeginArray();
  for (const std::string& name : ranking) json.Value(name);
  json.EndArray();
  json.EndObject();
  return json.Text(1) + "\n";
}
