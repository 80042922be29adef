#pragma once

#include "framework/ViewName.h"

// The restart both result screens run on their tap-to-play button.
class ResultRestart {
 public:
  // Logs the tap, sends the restart message at once (the race controller resets the race), opens
  // the match screen (the new field of riders), then closes `resultView`.
  static void Run(ViewName resultView);
};
