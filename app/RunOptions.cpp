#include "app/RunOptions.h"

#include <charconv>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

namespace {

// "720x1280" -> 720, 1280; both sides positive.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto cross = text.find_first_of("xX");
  if (cross == std::string::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto first = std::from_chars(begin, begin + cross, width);
  auto second = std::from_chars(begin + cross + 1, end, height);
  return first.ec == std::errc{} && first.ptr == begin + cross && second.ec == std::errc{} && second.ptr == end &&
         width > 0 && height > 0;
}

}  // namespace

std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& options) {
  CLI::App cli{"bikerace: a bike race down a random track against computer riders"};
  cli.add_flag("--headless", options.headless, "Run without a window (the default where there is no display)");
  cli.add_option("--frames", options.frames, "Frames to run, then quit");
  cli.add_option("--frame-time", options.frameTime, "Seconds per frame in headless runs")->check(CLI::PositiveNumber);
  cli.add_option("--seed", options.seed, "Seed every random generator: a seeded headless run replays exactly");
  cli.add_option("--log-level", options.logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "warn", "error", "off"}));
  cli.add_option("--resources", options.resources, "Extra resource folder, searched before the shipped one")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--prefs-dir", options.prefsDir, "Folder of the player preferences file");
  cli.add_option("--scene", options.scene, "Scene to start with instead of the boot scene");
  cli.add_option("--input-script", options.inputScript, "JSON script of taps, text and keys for headless runs")
      ->check(CLI::ExistingFile);
  std::string window;
  cli.add_option("--window", window, "Window size in points, WxH (default 720x1280)")
      ->check([](const std::string& text) {
        int w = 0, h = 0;
        return ParseSize(text, w, h) ? std::string() : std::string("expected WxH, e.g. 720x1280");
      });
  cli.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the last frame (after --frames, default 600); headless runs draw offscreen");
  std::pair<int, std::string> every{0, ""};
  cli.add_option("--screenshot-every", every, "Write a PNG of every N-th frame into the folder DIR")
      ->type_name("N DIR");
  cli.add_flag("--print-track", options.printTrack,
               "Print the race track once the race scene has built it (every piece with its template, position and "
               "size), then quit");
  try {
    cli.parse(argc, argv);
    if (!window.empty()) ParseSize(window, options.windowWidth, options.windowHeight);
    if (cli.count("--screenshot-every") > 0) {
      if (every.first <= 0)
        throw CLI::ValidationError("--screenshot-every", "N must be a positive whole number, got " + std::to_string(every.first));
      options.screenshotEvery = every.first;
      options.screenshotFolder = every.second;
    }
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return std::nullopt;
}
