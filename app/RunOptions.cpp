/*
 * Turns the command line into a RunOptions with CLI11. Most options are bound straight to a field,
 * which keeps its default when the option is absent. The seeds, the window size and the
 * --screenshot-every pair land in local variables first and are converted once the parse is over.
 * Checks refuse bad text during the parse, so those conversions can rely on what they get. After
 * an error the options may be partly filled; use them only when the result is nullopt.
 */
#include "app/RunOptions.h"

#include <charconv>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "engine/platform/ScriptedInput.h"

namespace {

// Headless frame lengths that make sense: a tenth of a millisecond (finer only multiplies the
// frames) to one second (longer skips most fixed steps). NaN, infinities and denormals are out.
constexpr double kShortestFrameSeconds = 1e-4;
constexpr double kLongestFrameSeconds = 1.0;

// Decimal digits only: CLI11 would wrap "-1" and saturate numbers beyond 64 bits.
bool ParseSeed(const std::string& text, std::uint64_t& seed) {
  // from_chars takes neither leading blanks nor a plus sign, and it reports overflow as an error.
  // The test of ptr refuses trailing text: "12x" stops at the x, short of the end. Empty text
  // fails as well.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  return ec == std::errc{} && ptr == end;
}

// A word taken as a value that looks like an option is almost surely an option whose own value
// was forgotten ("--screenshot --headless"); a file of that name is still reachable as ./-name.
const CLI::Validator kNotAnOption(
    [](const std::string& text) {
      // CLI11 takes an empty string from a check as success. A lone "-" is refused too, while
      // empty text passes.
      return !text.empty() && text[0] == '-' ? "expected a value, got the option \"" + text + "\"" : std::string();
    },
    "");

// The error, then the usage line, then where to find more.
std::string FailureMessage(const CLI::App* app, const CLI::Error& error) {
  return std::string(error.what()) + "\n" + CLI::Formatter().make_usage(app, app->get_name()) +
         "Run with --help for more information.\n";
}

// Larger than any screen, and than what a GL driver gives an offscreen buffer.
constexpr int kLargestWindowSide = 16384;

// "720x1280" -> 720, 1280; both sides from 1 to kLargestWindowSide.
bool ParseSize(const std::string& text, int& width, int& height) {
  // For "720x1280" cross is 3: the first number must stop exactly there and the second at the end,
  // so "720 x1280" and "720x1280p" both fail. A minus sign gets through from_chars but not the
  // tests against 0. A refused text may still have changed width or height.
  const auto cross = text.find_first_of("xX");
  if (cross == std::string::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto first = std::from_chars(begin, begin + cross, width);
  auto second = std::from_chars(begin + cross + 1, end, height);
  return first.ec == std::errc{} && first.ptr == begin + cross && second.ec == std::errc{} && second.ptr == end &&
         width > 0 && height > 0 && width <= kLargestWindowSide && height <= kLargestWindowSide;
}

}  // namespace

std::optional<int> ParseRunOptions(int argc, char** argv, RunOptions& options) {
  CLI::App cli{"bikerace: a bike race down a random track against computer riders", "bikerace"};
  cli.failure_message(FailureMessage);
  cli.add_flag("--headless", options.headless, "Run without a window (the default where there is no display)");
  // The range starts at 0, so the default of -1, which means no count was given, cannot be typed.
  cli.add_option("--frames", options.frames, "Frames to run, then quit")
      ->check(CLI::Range(std::int64_t{0}, engine::ScriptedInput::kLastFrame));
  cli.add_option("--frame-time", options.frameTime, "Seconds per frame in headless runs, 0.0001 to 1")
      ->check([](const std::string& text) {
        // Judged as a double although the field is a float: 0.0001 rounded to float lies just
        // below the limit and would be refused.
        double seconds = 0.0;
        // The comparisons are false for NaN.
        if (CLI::detail::lexical_cast(text, seconds) && seconds >= kShortestFrameSeconds && seconds <= kLongestFrameSeconds)
          return std::string();
        return std::string("expected seconds from 0.0001 to 1, got ") + text;
      });
  // Stays empty when the option is absent, which keeps "no seed" apart from a seed of 0. The check
  // refuses empty text, so the two cannot be confused.
  std::string seed;
  cli.add_option("--seed", seed, "Seed every random generator: a seeded headless run replays exactly")
      ->check([](const std::string& text) {
        std::uint64_t value = 0;
        return ParseSeed(text, value) ? std::string() : "expected a whole number from 0 to 18446744073709551615, got " + text;
      });
  cli.add_option("--log-level", options.logLevel, "debug, info, warning, error or off")
      ->check(CLI::IsMember({"debug", "info", "warning", "warn", "error", "off"}));
  // Both checks joined by & must pass, so a folder that exists but whose name starts with "-" has
  // to be written as ./-name.
  cli.add_option("--resources", options.resources, "Extra resource folder, searched before the shipped one")
      ->check(kNotAnOption & CLI::ExistingDirectory);
  cli.add_option("--prefs-dir", options.prefsDir, "Folder of the player preferences file")
      ->check(kNotAnOption);
  cli.add_option("--scene", options.scene, "Scene to start with instead of the boot scene")
      ->check(kNotAnOption);
  cli.add_option("--input-script", options.inputScript, "JSON script of taps, text and keys for headless runs")
      ->check(kNotAnOption & CLI::ExistingFile);
  std::string window;
  cli.add_option("--window", window, "Window size in points, WxH (default 720x1280)")
      ->check([](const std::string& text) {
        // Scratch values: the check only judges the text, and ParseSize runs again after the parse
        // to fill the options.
        int w = 0, h = 0;
        return ParseSize(text, w, h) ? std::string() : std::string("expected WxH from 1x1 to 16384x16384, e.g. 720x1280");
      });
  cli.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the last frame (after --frames, default 600); headless runs draw offscreen")
      ->check(kNotAnOption);
  std::pair<int, std::string> every{0, ""};
  cli.add_option("--screenshot-every", every, "Write a PNG of every N-th frame into the folder DIR")
      ->type_name("N DIR");
  cli.add_flag("--print-track", options.printTrack,
               "Print the race track once the race scene has built it (every piece with its template, position and "
               "size), then quit");
  auto* autoplay = cli.add_flag("--autoplay", options.autoplay,
                                "Play through the screens as a person would: tap to play, ride the race with the "
                                "autopilot, tap on at the result; one result line per race");
  // needs() makes --races without --autoplay an error. The simulate subcommand has a --races of
  // its own, without that condition.
  cli.add_option("--races", options.races, "With --autoplay: races to play, then quit (default 1)")
      ->check(CLI::Range(1, 1'000'000))
      ->needs(autoplay);
  cli.add_option("--record-input", options.recordInput,
                 "Write the player's pointer and keys, per frame, as an input script that --input-script replays")
      ->check(kNotAnOption);
  cli.add_option("--record-digest", options.recordDigest,
                 "Write a fingerprint of the race after every frame, one line per frame, to compare runs")
      ->check(kNotAnOption);
  CLI::App* simulate = cli.add_subcommand(
      "simulate", "Run headless races with the autopilot and write a JSON report per race, a chart and a summary");
  simulate->fallthrough();  // the program's own options (--log-level, --resources) still apply
  // Separate from the program's seed. After the word simulate, --seed and --races are matched
  // against the subcommand first and fall through only if it lacks them; ahead of that word they
  // are the program's own.
  std::string simulateSeed;
  simulate->add_option("--seed", simulateSeed, "Seed of the batch; with a race's index it decides the race (default 1)")
      ->check([](const std::string& text) {
        std::uint64_t value = 0;
        return ParseSeed(text, value) ? std::string() : "expected a whole number from 0 to 18446744073709551615, got " + text;
      });
  simulate->add_option("--races", options.simulate.races, "Races to run (default 1)")->check(CLI::Range(1, 1'000'000));
  simulate->add_option("--difficulty", options.simulate.difficulty, "Simple, Normal or Difficult (default Normal)")
      ->check(CLI::IsMember({"Simple", "Normal", "Difficult"}));
  simulate->add_option("--jobs", options.simulate.jobs, "Races run at once (default: the core count)")
      ->check(CLI::Range(1, 1024));
  simulate->add_option("--out", options.simulate.out, "Folder of the reports (default: the working directory)")
      ->check(kNotAnOption);
  simulate->add_option("--max-race-seconds", options.simulate.maxRaceSeconds,
                       "Game seconds after which a race counts as unfinished (default 240)")
      ->check(CLI::Range(1.0f, 3600.0f));
  // The tests after the parse throw inside the same block, so their errors are printed and turned
  // into an exit code like the parser's own.
  try {
    cli.parse(argc, argv);
    options.simulate.enabled = simulate->parsed();
    // The result needs no test here: the option's check has already accepted this very text.
    if (!simulateSeed.empty()) ParseSeed(simulateSeed, options.simulate.seed);
    if (!window.empty()) ParseSize(window, options.windowWidth, options.windowHeight);
    if (!seed.empty()) {
      std::uint64_t value = 0;
      ParseSeed(seed, value);
      options.seed = value;
    }
    // Asks whether the option was given, not what it holds: an explicit N of 0 must be refused,
    // though 0 is also the value for no periodic screenshots.
    if (cli.count("--screenshot-every") > 0) {
      if (every.first <= 0)
        throw CLI::ValidationError("--screenshot-every", "N must be a positive whole number, got " + std::to_string(every.first));
      // A pair takes the next word whatever it is: "--screenshot-every 3 --headless" is a mistake.
      if (every.second.empty() || every.second[0] == '-')
        throw CLI::ValidationError("--screenshot-every", "expected a folder after N, got \"" + every.second + "\"");
      // Both fields are set only after N and the folder have passed, so a positive N comes with a
      // folder.
      options.screenshotEvery = every.first;
      options.screenshotFolder = every.second;
    }
  } catch (const CLI::ParseError& e) {
    // --help arrives here as a ParseError too: exit prints the help and returns 0. Other errors
    // print FailureMessage and return a nonzero code.
    return cli.exit(e);
  }
  return std::nullopt;
}
