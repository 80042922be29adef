#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The bikerace program playing itself headless through the screens.
class AutoplayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program = fs::path(BIKERACE_BINARY_DIR) / "app" / "bikerace";
    ASSERT_TRUE(fs::exists(m_program)) << "build the bikerace program before the tests: " << m_program;
    m_dir = fs::temp_directory_path() / ("bikerace-autoplay-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  struct Output {
    int exitCode = -1;
    std::string out;  // standard output: the result lines
    std::string log;  // standard error
  };
  // Each run on fresh preferences of its own, so the generated player name depends on the seed alone.
  Output Run(const std::string& arguments) {
    const fs::path out = m_dir / "out.txt", log = m_dir / "log.txt";
    const std::string command = m_program.string() + " --headless --prefs-dir " + (m_dir / ("prefs" + std::to_string(++m_runs))).string() +
                                " " + arguments + " > " + out.string() + " 2> " + log.string();
    const int status = std::system(command.c_str());
    return Output{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(log)};
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Path(const char* name) const { return (m_dir / name).string(); }

  fs::path m_program;
  fs::path m_dir;
  int m_runs = 0;
};

const std::regex kResultLine(
    R"re(race (\d+): place [1-8] of 8, \d+\.\d\d s, (win screen "(Win|Fail)"|fail screen), leaders [^,]+, [^,]+, [^,]+)re");

// Boot, curtain, login tap, match screen, countdown, race, result screen, its tap, the restart
// and the next race: the log in the order the game's flow gives it, one result line per race.
TEST_F(AutoplayProgramTest, TwoRacesPlayThroughEveryScreenInOrder) {
  const Output run = Run("--autoplay --races 2 --seed 2 --log-level info");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, kResultLine)) << lines[i];
    EXPECT_EQ(match[1], std::to_string(i + 1));
  }
  const bool firstWon = lines[0].find("win screen") != std::string::npos;
  const std::vector<std::string> order = {
      "Loading curtain: open",
      "OnClickTapToPlayButton",
      "gameController.state = GameState.Run",
      firstWon ? "FinishedTrigger--OnTriggerEnterHandler->" : "gameController.state = GameState.Fail",
      firstWon ? "gameController.state = GameState.Win" : "race 1, result screen open",
      "race 1, result screen open",
      "OnClickTapToPlayButton",
      "gameController.OnReset",
      "OnRefresh",
      "gameController.state = GameState.Run",
      "race 2, result screen open"};
  std::size_t at = 0;
  for (const std::string& line : order) {
    const std::size_t found = run.log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing after byte " << at << " of\n" << run.log;
    at = found;
  }
  EXPECT_THAT(run.log, ::testing::Not(HasSubstr("[E]")));
}

// A recording of an autoplayed race, replayed with the same seed, gives the same result and
// the same race frame by frame, its own frame times and screen size kept; with another seed the
// same input rides another race.
TEST_F(AutoplayProgramTest, ARecordedRaceReplaysExactly) {
  const Output played = Run("--autoplay --races 1 --seed 9 --frame-time 0.025 --window 540x960 --log-level warning "
                            "--record-input " + Path("race.json") + " --record-digest " + Path("played.txt"));
  ASSERT_EQ(played.exitCode, 0) << played.log;
  const Output replayed = Run("--seed 9 --log-level warning --input-script " + Path("race.json") + " --record-digest " +
                              Path("replayed.txt"));
  ASSERT_EQ(replayed.exitCode, 0) << replayed.log;
  ASSERT_TRUE(std::regex_match(Lines(played.out).at(0), kResultLine)) << played.out;
  EXPECT_EQ(replayed.out, played.out) << "place, time, screen and leaders";
  const auto frames = Lines(Read(Path("played.txt")));
  EXPECT_GT(frames.size(), 1500u) << "boot, screens and a whole race";
  EXPECT_EQ(Lines(Read(Path("replayed.txt"))), frames) << "positions, rotations and places of every rider, every frame";

  const std::string script = Read(Path("race.json"));
  EXPECT_THAT(script, HasSubstr("\"press\"")) << "the taps and the steering were recorded";
  EXPECT_THAT(script, HasSubstr("\"end\":true"));
  EXPECT_THAT(script, HasSubstr("{\"frame\":0,\"frameTime\":0.02500000037252903}"));
  EXPECT_THAT(script, HasSubstr("{\"frame\":0,\"screen\":[540,960]}"));
  const Output other = Run("--seed 10 --log-level warning --input-script " + Path("race.json") + " --record-digest " +
                           Path("other.txt"));
  EXPECT_NE(Lines(Read(Path("other.txt"))), frames);
}

struct SoakLine {
  int race = 0;
  int objectsBeyondTrack = 0, collidersBeyondTrack = 0, busSubscriptions = 0, routines = 0, openScreens = 0,
      screenSubscriptions = 0;
};

// Race after race in one process, at long frames: what lies beyond each race's own track, the
// bus, the routines and the screens' subscriptions stay the same; one subscription per open screen.
TEST_F(AutoplayProgramTest, RacesBackToBackLeaveNothingBehind) {
  const Output run = Run("--autoplay --races 6 --seed 4 --frame-time 0.1 --log-level info");
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const std::regex soak(
      R"(race (\d+), result screen open: rss [\d.]+ MiB, \d+ objects \((\d+) beyond the track\), \d+ colliders \((\d+) beyond the track\), (\d+) bus subscriptions, (\d+) routines, (\d+) open screens, (\d+) screen subscriptions)");
  std::vector<SoakLine> samples;
  for (auto it = std::sregex_iterator(run.log.begin(), run.log.end(), soak); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    samples.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                       std::stoi(m[7])});
  }
  ASSERT_EQ(samples.size(), 6u) << run.log;
  EXPECT_EQ(Lines(run.out).size(), 6u);
  for (const SoakLine& s : samples) {
    SCOPED_TRACE("race " + std::to_string(s.race));
    EXPECT_EQ(s.objectsBeyondTrack, samples[0].objectsBeyondTrack);
    EXPECT_EQ(s.collidersBeyondTrack, samples[0].collidersBeyondTrack);
    EXPECT_EQ(s.busSubscriptions, samples[0].busSubscriptions);
    EXPECT_EQ(s.routines, samples[0].routines);
    EXPECT_EQ(s.openScreens, 1) << "the result screen alone";
    EXPECT_EQ(s.screenSubscriptions, s.openScreens);
  }
}

// A run that ends before its races are played, or whose recording cannot be written, fails
// and says why.
TEST_F(AutoplayProgramTest, AnIncompleteRunExitsWithAFailure) {
  const Output cut = Run("--autoplay --races 2 --seed 2 --frames 300 --log-level error");
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_THAT(cut.log, HasSubstr("autoplay: 0 of 2 races played when the run ended"));

  fs::create_directories(m_dir / "folder");
  const Output unwritable = Run("--autoplay --races 1 --seed 2 --log-level error --record-input " + Path("folder"));
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_THAT(unwritable.log, HasSubstr(Path("folder") + ": cannot write the input script"));
  EXPECT_EQ(Lines(unwritable.out).size(), 1u) << "the race itself was played";
}

}  // namespace
