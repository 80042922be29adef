/*
 * Runs the bikerace program headless with requests it cannot fulfil and checks that the exit
 * status is 1 and that the output names the file concerned. The fixture's temporary folder holds a
 * plain file, which serves as an impossible parent folder for the screenshot paths. One run with a
 * writable path shows that the failures come from the paths and not from the common arguments.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class ExitStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(ProgramRun::ProgramPath())) << "build the bikerace program before the tests";
    m_dir = fs::temp_directory_path() / ("bikerace-exit-status-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // A path that goes through a regular file cannot be created, whatever the user's permissions,
    // so this also fails when the tests run as root.
    std::ofstream(m_dir / "plain-file") << "not a folder";
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Adds what each run here needs after the test's own arguments. The complaints must still come
  // through at log level error, since the tests look for them in the output.
  ProgramRun Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--headless", "--log-level", "error", "--prefs-dir", (m_dir / "prefs").string()});
    return ProgramRun::Start(arguments, m_dir);
  }

  fs::path m_dir;
};

// A run asked for a file that it did not write ends with a non-zero status and says so.
TEST_F(ExitStatusTest, ScreenshotsThatWereNotWrittenEndTheRunWithAFailure) {
  const std::string underAFile = (m_dir / "plain-file" / "shot.png").string();
  // Each row fails for its own reason. In the third the path is writable, but with 0 frames there
  // is nothing to save, hence the different message. In the fourth, every second frame of 4 is
  // asked for, so the first picture to fail is frame-000002.png.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string complaint;
  } cases[] = {
      {"a path under a file", {"--frames", "2", "--screenshot", underAFile}, "Screenshot could not be written: " + underAFile},
      {"a folder as the file", {"--frames", "2", "--screenshot", m_dir.string()}, "Screenshot could not be written: " + m_dir.string()},
      {"no frame drawn", {"--frames", "0", "--screenshot", (m_dir / "never.png").string()},
       "Screenshot not written, the run ended before its frame was drawn: " + (m_dir / "never.png").string()},
      {"a sequence folder that cannot be made", {"--frames", "4", "--screenshot-every", "2", (m_dir / "plain-file" / "seq").string()},
       "Screenshot could not be written: " + (m_dir / "plain-file" / "seq" / "frame-000002.png").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"--scene", "EngineDemo", "--window", "64x64"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = Run(arguments);
    // The status must be exactly 1, so a run ended in some other way does not pass as a reported
    // failure.
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr(c.complaint));
  }
  // The same run with a writable path succeeds.
  const ProgramRun good = Run({"--scene", "EngineDemo", "--window", "64x64", "--frames", "2", "--screenshot", (m_dir / "good.png").string()});
  EXPECT_EQ(good.exitStatus, 0) << good.output;
  // The exit status alone would not show that a picture exists, so the file is checked too.
  EXPECT_TRUE(fs::is_regular_file(m_dir / "good.png"));
}

// The boot cannot load its race scene: headless, the run ends at once with the error and a
// non-zero status instead of idling behind the closed curtain until its frames run out.
TEST_F(ExitStatusTest, ABootWhoseRaceSceneFailsToLoadEndsWithAFailure) {
  const fs::path resources = m_dir / "resources";
  fs::create_directories(resources / "Scenes");
  // The text is well-formed JSON, so it is the scene's content that stops the load, not a syntax
  // error.
  std::ofstream(resources / "Scenes" / "Game.json") << R"({"objects": [{"name": "Broken", "layer": 99}]})";
  // No --scene is given, so the program takes its ordinary boot path to the race scene. The large
  // frame count leaves plenty of time to idle, yet still bounds a run that does not stop at the
  // error.
  const ProgramRun run = Run({"--resources", resources.string(), "--frames", "100000"});
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr("LoadingLevelState: The race scene \"Game\" could not be loaded: "));
  EXPECT_THAT(run.output, HasSubstr((resources / "Scenes" / "Game.json").string()));
}

}  // namespace
