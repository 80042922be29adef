#pragma once

#include <string>

namespace engine {

// The failure a run cannot go on from (the race scene would not load), for the program to end
// with: a headless run stops at once with a non-zero status; in a window the game shows it and
// the status is non-zero when the window closes. Process-wide, like the log; the first report is
// kept. Main thread only.
class FatalError {
 public:
  static void Report(std::string message);
  // Empty while nothing was reported.
  static const std::string& Message();
  static void Clear();
};

}  // namespace engine
