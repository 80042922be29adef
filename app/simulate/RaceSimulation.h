#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/simulate/RaceReport.h"
#include "app/simulate/SimulateOptions.h"

// One headless race in an engine of its own: the boot flow up to the race scene, the start
// message as the HUD sends it, the autopilot on the pointer, then the result. The report
// depends on the batch seed and the race's index alone.
class RaceSimulation {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60.0f;
  static constexpr float kSampleSeconds = 0.25f;

  // The race's own seed: the batch seed and the index mixed, so neighbouring races differ.
  static std::uint64_t RaceSeed(std::uint64_t batchSeed, std::int32_t index);

  enum class Teardown {
    Destroy,             // the race's engine and world go when the race is over
    LeaveToProcessExit,  // a process about to end leaves them for the exit to reclaim
  };

  // nullopt and `error` when the race scene never came up.
  static std::optional<RaceReport> Run(const SimulateOptions& options, std::int32_t index, std::string& error,
                                       Teardown teardown = Teardown::Destroy);
};
