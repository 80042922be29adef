/*
 * Starts the built bikerace executable as a child process and judges it from outside, by its exit
 * code, standard output and log text. The fixture gives a test its own scratch folder, builds a
 * shell command that redirects both streams into files there, and reads them back once the process
 * has ended. The tests then look for the boot flow's lines in the log, compare the tracks printed
 * for equal and different seeds, and expect exit code 1 when no track is built.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The bikerace program itself, run headless through the boot flow into the race scene.
class RaceProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program = fs::path(BIKERACE_BINARY_DIR) / "app" / "bikerace";
    ASSERT_TRUE(fs::exists(m_program)) << "build the bikerace program before the tests: " << m_program;
    // The process id and the test name together keep test processes running side by side, and the
    // tests within one process, out of each other's folders. The removal below clears what an
    // earlier process with the same id may have left.
    m_dir = fs::temp_directory_path() /
            ("bikerace-race-program-" + std::to_string(::getpid()) + "-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  struct Output {
    int exitCode = -1;
    std::string out;  // standard output
    std::string log;  // standard error, where the log goes
  };
  // Repeated calls write to the same two files, so both texts are read into the returned Output
  // before the next run can overwrite them.
  Output Run(const std::string& arguments) {
    const fs::path out = m_dir / "out.txt", log = m_dir / "log.txt";
    const std::string command = m_program.string() + " --headless --prefs-dir " + (m_dir / "prefs").string() + " " +
                                arguments + " > " + out.string() + " 2> " + log.string();
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux a program that exits with 1
    // gives 256, which WEXITSTATUS turns back into 1. The value -1 marks a shell that did not exit
    // normally.
    return Output{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(log)};
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_program;
  fs::path m_dir;
};

TEST_F(RaceProgramTest, TheBootFlowLoadsTheRaceSceneAndItsControllerSetsUp) {
  const Output run = Run("--frames 120 --seed 1 --log-level info");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  EXPECT_THAT(run.log, HasSubstr("gameController.OnInit"));
  EXPECT_THAT(run.log, HasSubstr("gameController.state = GameState.Idle"));
  EXPECT_THAT(run.log, ::testing::Not(HasSubstr("[E]"))) << "no error while the race scene loads and builds";
}

TEST_F(RaceProgramTest, PrintTrackListsEveryPieceTheSameForTheSameSeed) {
  const Output first = Run("--print-track --seed 7 --log-level warning");
  const Output again = Run("--print-track --seed 7 --log-level warning");
  const Output other = Run("--print-track --seed 8 --log-level warning");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  ASSERT_EQ(other.exitCode, 0) << other.log;
  EXPECT_THAT(first.out, StartsWith("track: start z 12.00, end z "));
  EXPECT_EQ(first.out, again.out);
  EXPECT_NE(first.out, other.out);

  // One line per piece: start and end scenery, 15 background pieces, two end path pieces and
  // as many path pieces as the heading says.
  std::istringstream lines(first.out);
  std::string heading;
  std::getline(lines, heading);
  const auto count = heading.find(" path pieces");
  ASSERT_NE(count, std::string::npos) << heading;
  // The search runs backwards from " path pieces" to the comma before it. With ", 42 path pieces"
  // in the heading, stoi is given "42 path pieces" and stops at the space.
  const int pathPieces = std::stoi(heading.substr(heading.rfind(", ", count) + 2));
  int background = 0, path = 0, rows = 0;
  std::string line;
  std::getline(lines, line);  // column names
  while (std::getline(lines, line)) {
    ++rows;
    if (line.starts_with("background")) ++background;
    // The space after the word matters: a row whose first word merely begins with "path" is not
    // counted here.
    if (line.starts_with("path ")) ++path;
    EXPECT_THAT(line, HasSubstr("Prefab/Track/")) << "every piece names its template";
  }
  EXPECT_EQ(background, 15);
  EXPECT_EQ(path, pathPieces);
  EXPECT_EQ(rows, 2 + 15 + 2 + pathPieces);
}

TEST_F(RaceProgramTest, PrintTrackFailsWhenNoTrackIsBuilt) {
  const Output run = Run("--print-track --scene EngineDemo --frames 5 --log-level warning");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.log, HasSubstr("No race track was built within the frames run"));
}

}  // namespace
