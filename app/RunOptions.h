#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/simulate/SimulateOptions.h"

// How one run of the program goes, from the command line.
struct RunOptions {
  bool headless = false;
  std::int64_t frames = -1;         // -1: until the window closes (windowed) or 600 (headless)
  float frameTime = 1.0f / 60.0f;   // seconds per headless frame
  std::optional<std::uint64_t> seed;
  std::string logLevel;  // empty: info, or warning for `simulate`
  std::string resources;            // an extra resource root searched first
  std::string prefsDir;             // where the player preferences live
  std::string scene = "Boot";
  std::string inputScript;          // JSON script of taps, keys and text for headless runs
  int windowWidth = 720;            // --window WxH, in screen points
  int windowHeight = 1280;
  std::string screenshot;           // PNG of the last frame asked for (--frames, default 600)
  int screenshotEvery = 0;          // with screenshotFolder: a PNG of every N-th frame
  std::string screenshotFolder;
  bool printTrack = false;          // print the race track once it is built, then quit
  bool autoplay = false;            // the game plays itself through its screens
  int races = 1;                    // with autoplay: races to play, then quit
  std::string recordInput;          // write what the player did as an input script
  std::string recordDigest;         // write a fingerprint of the race after every frame
  SimulateOptions simulate;         // `bikerace simulate ...`: a batch of headless races

  bool WantsScreenshots() const { return !screenshot.empty() || screenshotEvery > 0; }
};

// Parses argv; on --help or an error prints and returns the exit code to end with.
std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& options);
