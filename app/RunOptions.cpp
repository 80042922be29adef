#include "app/RunOptions.h"

#include <CLI/CLI.hpp>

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
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return std::nullopt;
}
