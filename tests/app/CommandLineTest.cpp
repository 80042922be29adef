/*
 * Starts the bikerace program once for each row of a table of command lines and judges how it
 * ends. A row with a complaint must fail and print it, while a row without one must exit with 0.
 * Every row is filled up with settings that hold an accepted run to at most one headless frame.
 * The runs share one temporary folder, which the fixture makes before the test and removes after
 * it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a program that was not built
    // gives this one message instead of a failure for each row.
    ASSERT_TRUE(fs::exists(ProgramRun::ProgramPath())) << "build the bikerace program before the tests";
    // The process id keeps test processes that run side by side out of each other's folder. Ids
    // are reused over time, so the folder is emptied first in case a killed run left one behind.
    m_dir = fs::temp_directory_path() / ("bikerace-command-line-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path m_dir;
};

// Each bad value ends the program before it starts, with the option named, the usage line and a
// non-zero exit; the values at the ends of each range still run.
TEST_F(CommandLineTest, OutOfRangeNonFiniteAndOptionLikeValuesAreRefused) {
  // Complaints are matched as substrings, so a row can pin the full text or only its start.
  // Several rows sit right at a limit: seed 18446744073709551615 is the largest 64-bit value and
  // runs, one more is refused. Twenty nines for --frames fit no 64-bit integer, and there only the
  // option's name is checked.
  const struct {
    std::vector<std::string> arguments;
    std::string complaint;  // empty: the run goes ahead
  } cases[] = {
      {{"--frames", "-1"}, "--frames: Value -1 not in range 0 to 1000000000"},
      {{"--frames", "1000000001"}, "--frames: Value 1000000001 not in range"},
      {{"--frames", "99999999999999999999"}, "--frames"},
      {{"--frames", "0"}, ""},
      {{"--frame-time", "nan"}, "--frame-time: expected seconds from 0.0001 to 1, got nan"},
      {{"--frame-time", "inf"}, "--frame-time: expected seconds"},
      {{"--frame-time", "1e-40"}, "--frame-time: expected seconds"},  // a denormal float
      {{"--frame-time", "0"}, "--frame-time: expected seconds"},
      {{"--frame-time", "1.5"}, "--frame-time: expected seconds"},
      {{"--frame-time", "0.0001"}, ""},
      {{"--frame-time", "1"}, ""},
      {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 18446744073709551615, got -1"},
      {{"--seed", "18446744073709551616"}, "--seed: expected a whole number"},
      {{"--seed", "99999999999999999999999"}, "--seed: expected a whole number"},
      {{"--seed", "1.5"}, "--seed: expected a whole number"},
      {{"--seed", "18446744073709551615"}, ""},
      {{"--seed", "0"}, ""},
      {{"--screenshot-every", "2", "--headless"}, "--screenshot-every: expected a folder after N, got \"--headless\""},
      {{"--screenshot", "--headless"}, "--screenshot: expected a value, got the option \"--headless\""},
      {{"--prefs-dir", "--headless"}, "--prefs-dir: expected a value, got the option \"--headless\""},
      {{"--scene", "--headless"}, "--scene: expected a value, got the option \"--headless\""},
      {{"--window", "100000x100"}, "--window: expected WxH from 1x1 to 16384x16384"},
      {{"--races", "3"}, "--races requires --autoplay"},
      {{"--autoplay", "--races", "0"}, "--races: Value 0 not in range 1 to 1000000"},
      {{"--record-input", "--headless"}, "--record-input: expected a value, got the option \"--headless\""},
  };
  for (const auto& c : cases) {
    // The case first, so that an option-like value takes the word after it; then the run's
    // settings that the case does not give itself.
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--headless");
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"--log-level", "error"}, {"--frames", "1"}, {"--scene", "EngineDemo"}, {"--prefs-dir", (m_dir / "prefs").string()}};
    // A setting is added only if the row lacks that option, so the row's own value is the one
    // under test. For {"--frames", "0"} the search finds --frames, and only the log level, the
    // scene and the preferences folder are appended.
    for (const auto& [option, value] : settings)
      if (std::find(c.arguments.begin(), c.arguments.end(), option) == c.arguments.end())
        arguments.insert(arguments.end(), {option, value});
    // The joined words serve the trace alone; the program receives the vector, so a space inside
    // an argument does not split it.
    std::string line;
    for (const auto& word : arguments) line += word + " ";
    SCOPED_TRACE(line);
    const ProgramRun run = ProgramRun::Start(arguments, m_dir);
    if (c.complaint.empty()) {
      EXPECT_EQ(run.exitStatus, 0) << run.output;
      continue;
    }
    EXPECT_NE(run.exitStatus, 0);
    // -1 also passes the non-zero check above, so a crash needs this check of its own to not count
    // as a refusal.
    EXPECT_NE(run.exitStatus, -1) << "ended by a signal";
    EXPECT_THAT(run.output, HasSubstr(c.complaint));
    EXPECT_THAT(run.output, HasSubstr("Usage: bikerace [OPTIONS]"));
  }
}

}  // namespace
