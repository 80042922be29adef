#pragma once

#include <string>
#include <vector>

#include "app/simulate/RaceReport.h"
#include "app/simulate/SimulateOptions.h"

// Runs a batch of headless races, each in a process of its own (the engine's current instance
// and the game's singletons are process-wide, so two races cannot share one), writes every
// race's report, then the summary and the chart of the first race.
class SimulationBatch {
 public:
  // The exit code: 0 when every race ran and its report was written.
  static int Run(const SimulateOptions& options);

  // What the batch summary needs of one race, sent from the race's process to the batch.
  struct RaceOutcome {
    int index = 0;
    std::string outcome;    // as in the report
    std::string failCause;  // "-" when none
    int playerPlace = 0;    // 0: not ranked
    double finishGap = 0.0;
    int riders = 0;
    int stalled = 0;        // riders stopped for good for no known reason
    std::string Line() const;
    static bool FromLine(const std::string& line, RaceOutcome& outcome);
  };

  // The batch's figures, printed on the terminal.
  static std::string Summary(const SimulateOptions& options, const std::vector<RaceOutcome>& races, int jobs,
                             double wallSeconds);
};
