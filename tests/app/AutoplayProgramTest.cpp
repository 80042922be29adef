#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/image/Texture.h"
#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The bikerace program playing itself headless through the screens.
class AutoplayProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(ProgramRun::ProgramPath())) << "build the bikerace program before the tests";
    m_dir = fs::temp_directory_path() / ("bikerace-autoplay-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // The words of `arguments` (no spaces in the test's paths), each run on fresh preferences of its
  // own so that the generated player name depends on the seed alone. The result lines in
  // `output`, the log in `errors`.
  ProgramRun Run(const std::string& arguments) {
    std::vector<std::string> words{"--headless", "--prefs-dir", (m_dir / ("prefs" + std::to_string(++m_runs))).string()};
    std::istringstream in(arguments);
    for (std::string word; in >> word;) words.push_back(word);
    return ProgramRun::StartApart(words, m_dir);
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

  fs::path m_dir;
  int m_runs = 0;
};

// The race's number of a result line, "race 1: place 2 of 8, 41.35 s, win screen "Win", leaders
// A, B, C" (or "fail screen"); 0 when the line is not one.
int ResultLineRace(const std::string& line) {
  int race = 0, place = 0, riders = 0, timeStart = 0, timeEnd = 0, rest = 0;
  float seconds = 0.0f;
  if (std::sscanf(line.c_str(), "race %d: place %d of %d, %n%f%n s, %n", &race, &place, &riders, &timeStart, &seconds,
                  &timeEnd, &rest) != 4 ||
      rest == 0 || place < 1 || place > riders || riders != 8)
    return 0;
  const std::string time = line.substr(static_cast<std::size_t>(timeStart), static_cast<std::size_t>(timeEnd - timeStart));
  if (time.size() < 4 || time[time.size() - 3] != '.') return 0;  // two decimals
  std::string tail = line.substr(static_cast<std::size_t>(rest));
  for (const std::string screen : {"win screen \"Win\", ", "win screen \"Fail\", ", "fail screen, "})
    if (tail.starts_with(screen + "leaders ")) {
      tail = tail.substr(screen.size() + 8);
      // Three names, none empty.
      const auto first = tail.find(", "), second = tail.find(", ", first + 2);
      const bool three = first != std::string::npos && first > 0 && second != std::string::npos && second > first + 2 &&
                         second + 2 < tail.size() && tail.find(", ", second + 2) == std::string::npos;
      return three ? race : 0;
    }
  return 0;
}

// Boot, curtain, login tap, match screen, the countdown's digits, race, result screen, its tap,
// the restart and the next race: the log in the order the game's flow gives it, one result line
// per race.
TEST_F(AutoplayProgramTest, TwoRacesPlayThroughEveryScreenInOrder) {
  const ProgramRun run = Run("--autoplay --races 2 --seed 2 --log-level debug");
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  const auto lines = Lines(run.output);
  ASSERT_EQ(lines.size(), 2u) << run.output;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(ResultLineRace(lines[i]), static_cast<int>(i) + 1) << lines[i];
  }
  const bool firstWon = lines[0].find("win screen") != std::string::npos;
  const std::vector<std::string> order = {
      "Loading curtain: open",
      "OnClickTapToPlayButton",
      "gameController.state = GameState.Run",
      "autoplay: countdown 3 2 1 0",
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
    const std::size_t found = run.errors.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing after byte " << at << " of\n" << run.errors;
    at = found;
  }
  EXPECT_THAT(run.errors, ::testing::Not(HasSubstr("[E]")));
}

// A recording of an autoplayed race, replayed with the same seed, gives the same result and
// the same race frame by frame, its own frame times and screen size kept; with another seed the
// same input rides another race.
TEST_F(AutoplayProgramTest, ARecordedRaceReplaysExactly) {
  const ProgramRun played = Run("--autoplay --races 1 --seed 9 --frame-time 0.025 --window 540x960 --log-level warning "
                            "--record-input " + Path("race.json") + " --record-digest " + Path("played.txt"));
  ASSERT_EQ(played.exitStatus, 0) << played.errors;
  const ProgramRun replayed = Run("--seed 9 --log-level warning --input-script " + Path("race.json") + " --record-digest " +
                              Path("replayed.txt"));
  ASSERT_EQ(replayed.exitStatus, 0) << replayed.errors;
  ASSERT_EQ(ResultLineRace(Lines(played.output).at(0)), 1) << played.output;
  EXPECT_EQ(replayed.output, played.output) << "place, time, screen and leaders";
  const auto frames = Lines(Read(Path("played.txt")));
  EXPECT_GT(frames.size(), 1500u) << "boot, screens and a whole race";
  EXPECT_EQ(Lines(Read(Path("replayed.txt"))), frames) << "positions, rotations and places of every rider, every frame";

  const std::string script = Read(Path("race.json"));
  EXPECT_THAT(script, HasSubstr("\"press\"")) << "the taps and the steering were recorded";
  EXPECT_THAT(script, HasSubstr("\"end\":true"));
  EXPECT_THAT(script, HasSubstr("{\"frame\":0,\"frameTime\":0.02500000037252903}"));
  EXPECT_THAT(script, HasSubstr("{\"frame\":0,\"screen\":[540,960]}"));
  const ProgramRun other = Run("--seed 10 --log-level warning --input-script " + Path("race.json") + " --record-digest " +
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
  const ProgramRun run = Run("--autoplay --races 6 --seed 4 --frame-time 0.1 --log-level info");
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  std::vector<SoakLine> samples;
  for (const std::string& line : Lines(run.errors)) {
    const auto at = line.find("race ");
    if (at == std::string::npos || line.find(", result screen open: ") == std::string::npos) continue;
    SoakLine s;
    float rss = 0.0f;
    ASSERT_EQ(std::sscanf(line.c_str() + at,
                          "race %d, result screen open: rss %f MiB, %*d objects (%d beyond the track), %*d colliders (%d "
                          "beyond the track), %d bus subscriptions, %d routines, %d open screens, %d screen subscriptions",
                          &s.race, &rss, &s.objectsBeyondTrack, &s.collidersBeyondTrack, &s.busSubscriptions, &s.routines,
                          &s.openScreens, &s.screenSubscriptions),
              8)
        << line;
    samples.push_back(s);
  }
  ASSERT_EQ(samples.size(), 6u) << run.errors;
  EXPECT_EQ(Lines(run.output).size(), 6u);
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
  const ProgramRun cut = Run("--autoplay --races 2 --seed 2 --frames 300 --log-level error");
  EXPECT_EQ(cut.exitStatus, 1);
  EXPECT_THAT(cut.errors, HasSubstr("autoplay: 0 of 2 races played when the run ended"));

  fs::create_directories(m_dir / "folder");
  const ProgramRun unwritable = Run("--autoplay --races 1 --seed 2 --log-level error --record-input " + Path("folder"));
  EXPECT_EQ(unwritable.exitStatus, 1);
  EXPECT_THAT(unwritable.errors, HasSubstr(Path("folder") + ": cannot write the input script"));
  EXPECT_EQ(Lines(unwritable.output).size(), 1u) << "the race itself was played";
}

// The shipped level with a short street, for races of a few seconds.
void WriteShortLevel(const fs::path& resources) {
  std::ifstream in(fs::path(BIKERACE_SOURCE_DIR) / "resources" / "Levels" / "Level01.json");
  nlohmann::json level = nlohmann::json::parse(in);
  level["MaxMapItemCount"] = 2;
  fs::create_directories(resources / "Levels");
  std::ofstream(resources / "Levels" / "Level01.json") << level.dump(2);
}

// Sets an environment variable for the programs this test starts, and puts it back after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (m_old) ::setenv(m_name, m_old->c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// In a window (SDL's offscreen driver standing in for a display) the autoplayer plays as it does
// headless, at the window's own frame times; the recording of that run, replayed headless with
// the same seed, rides the same race frame by frame.
TEST_F(AutoplayProgramTest, AWindowPlaysAlikeAndItsRecordingReplaysHeadless) {
  WriteShortLevel(m_dir / "short");
  const std::string common = "--seed 3 --log-level warning --resources " + Path("short");
  ProgramRun windowed;
  {
    const ScopedEnvironment display("DISPLAY", ":99");
    const ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
    std::vector<std::string> words{"--prefs-dir", Path("window-prefs"), "--window", "72x128", "--autoplay",
                                   "--record-input", Path("window.json"), "--record-digest", Path("window.txt")};
    std::istringstream in(common);
    for (std::string word; in >> word;) words.push_back(word);
    windowed = ProgramRun::StartApart(words, m_dir);
  }
  ASSERT_EQ(windowed.exitStatus, 0) << windowed.errors;
  ASSERT_EQ(Lines(windowed.output).size(), 1u) << windowed.output;
  EXPECT_EQ(ResultLineRace(Lines(windowed.output)[0]), 1) << windowed.output;
  const std::string script = Read(Path("window.json"));
  EXPECT_THAT(script, HasSubstr("{\"frame\":0,\"screen\":[72,128]}")) << "the window's own size";
  int frameTimes = 0;
  for (std::size_t at = script.find("frameTime"); at != std::string::npos; at = script.find("frameTime", at + 1)) ++frameTimes;
  EXPECT_GT(frameTimes, 1) << "a window's frames last as long as they took, not a fixed time";

  const ProgramRun replayed = Run(common + " --input-script " + Path("window.json") + " --record-digest " + Path("replay.txt"));
  ASSERT_EQ(replayed.exitStatus, 0) << replayed.errors;
  EXPECT_EQ(replayed.output, windowed.output);
  EXPECT_EQ(Lines(Read(Path("replay.txt"))), Lines(Read(Path("window.txt"))));
}

// An autoplayed run's screenshots, headless and in a window: the sequence through the race and,
// once the races are played, the result screen as the final picture; the run then succeeds.
TEST_F(AutoplayProgramTest, ScreenshotsOfAnAutoplayedRunEndOnTheResultScreen) {
  WriteShortLevel(m_dir / "short");
  for (const bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "headless");
    const std::string name = window ? "window" : "headless";
    const fs::path sequence = m_dir / (name + "-frames");
    fs::create_directories(sequence);
    std::vector<std::string> words{"--prefs-dir", Path(("prefs-" + name).c_str()), "--window", "72x128", "--autoplay",
                                   "--seed", "3", "--log-level", "warning", "--resources", Path("short"),
                                   "--screenshot", (m_dir / (name + ".png")).string(), "--screenshot-every", "200",
                                   sequence.string()};
    ProgramRun run;
    if (window) {
      const ScopedEnvironment display("DISPLAY", ":99");
      const ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
      run = ProgramRun::StartApart(words, m_dir);
    } else {
      words.insert(words.begin(), "--headless");
      run = ProgramRun::StartApart(words, m_dir);
    }
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    ASSERT_EQ(Lines(run.output).size(), 1u) << run.output;
    EXPECT_FALSE(fs::is_empty(sequence)) << "frames through the race";

    const std::string bytes = Read(m_dir / (name + ".png"));
    std::string error;
    const auto picture = engine::Texture::Decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 1u << 20, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->Width(), 72);
    ASSERT_EQ(picture->Height(), 128);
    // The result screens' background, not the race view under it: most pixels of the screens' style.
    int background = 0;
    const std::vector<std::uint8_t>& rgba = picture->Pixels();
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
      background += std::abs(rgba[i] - 31) <= 6 && std::abs(rgba[i + 1] - 51) <= 6 && std::abs(rgba[i + 2] - 82) <= 6;
    EXPECT_GT(background, picture->Width() * picture->Height() / 3);
  }
}

}  // namespace
