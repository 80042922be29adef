/*
 * Runs `bikerace simulate` as a child process and checks what it leaves behind: a JSON report for
 * a race, an SVG chart and a printed summary. The fixture changes into a chosen folder before it
 * starts the program, because reports land in the working directory unless --out names another
 * place, and it captures the exit code, standard output and log. The tests build on that to check
 * replay from a seed, independence from the number of jobs, agreement between the riders' event
 * lists, the autopilot's way round hydrants, log levels and the refusal of bad options.
 */
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// `bikerace simulate`: headless races with the autopilot, run as the designers run them.
class SimulateProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_program = fs::path(BIKERACE_BINARY_DIR) / "app" / "bikerace";
    ASSERT_TRUE(fs::exists(m_program)) << "build the bikerace program before the tests: " << m_program;
    m_dir = fs::temp_directory_path() / ("bikerace-simulate-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  struct Output {
    int exitCode = -1;
    std::string out;
    std::string log;
  };
  // Runs the program in `folder` (made if missing) with the prefs kept inside the test's folder.
  Output Run(const std::string& arguments, const fs::path& folder, const std::string& programOptions = "--log-level warning") {
    // The folder has to exist before the shell's cd: when cd fails, && skips the program and the
    // run returns a nonzero exit code.
    fs::create_directories(folder);
    // The captured streams stay in m_dir whichever folder is used, so a run replaces those of the
    // run before it. Reports are kept apart by giving the runs different folders.
    const fs::path out = m_dir / "out.txt", log = m_dir / "log.txt";
    // programOptions stand before the word simulate and arguments after it, which lets a test try
    // an option on either side of the subcommand.
    const std::string command = "cd " + folder.string() + " && " + m_program.string() + " --prefs-dir " +
                                (m_dir / "prefs").string() + " " + programOptions + " simulate " + arguments + " > " +
                                out.string() + " 2> " + log.string();
    const int status = std::system(command.c_str());
    // The wait status from std::system has to be unpacked to get the exit code; -1 stands for a
    // shell that did not exit normally.
    return Output{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(log)};
  }
  static std::string Read(const fs::path& file) {
    // Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons rest
    // on. A file that cannot be opened reads as an empty string and raises no error, so a report
    // is asserted to be non-empty before it is compared.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_program;
  fs::path m_dir;
};

TEST_F(SimulateProgramTest, OneSeededRaceEndsForAStatedReasonAndReplaysByteForByte) {
  // Two folders hold the runs' reports side by side under the same file names. The prefs folder is
  // shared, so the second run starts with whatever prefs the first one left, and must still replay
  // the same race.
  const Output first = Run("--seed 7 --races 1", m_dir / "first");
  ASSERT_EQ(first.exitCode, 0) << first.log;
  const Output again = Run("--seed 7 --races 1", m_dir / "again");
  ASSERT_EQ(again.exitCode, 0) << again.log;
  const std::string report = Read(m_dir / "first" / "race-0000.json");
  ASSERT_FALSE(report.empty()) << "the report goes into the working directory by default";
  EXPECT_EQ(report, Read(m_dir / "again" / "race-0000.json"));
  EXPECT_EQ(Read(m_dir / "first" / "race-chart.svg"), Read(m_dir / "again" / "race-chart.svg"));
  EXPECT_THAT(first.out, HasSubstr("simulate: 1 races at Normal, seed 7"));

  const auto json = nlohmann::json::parse(report);
  EXPECT_EQ(json.at("race"), 0);
  EXPECT_EQ(json.at("difficulty"), "Normal");
  EXPECT_GT(json.at("track").at("length").get<float>(), 0.0f);
  const std::string outcome = json.at("result").at("outcome");
  EXPECT_FALSE(json.at("result").at("reason").get<std::string>().empty());
  // Skipping returns from the test at this point. The replay comparisons above have been made by
  // then; what follows needs riders.
  if (json.at("riders").empty()) GTEST_SKIP() << "the race scene creates no riders yet: " << json.at("result");
  EXPECT_THAT(outcome, ::testing::AnyOf("win", "fail")) << json.at("result");
  int players = 0;
  for (const auto& rider : json.at("riders")) {
    players += rider.at("player").get<bool>() ? 1 : 0;
    EXPECT_FALSE(rider.at("name").get<std::string>().empty());
    // Five samples a quarter second apart span one second, so a rider recorded for less than that
    // fails here.
    EXPECT_GT(rider.at("z").size(), 4u) << "z sampled every quarter second through the race";
  }
  EXPECT_EQ(players, 1);
  EXPECT_EQ(json.at("ranking").size(), json.at("riders").size());
  // This race once left two computer riders stopped dead at a hydrant for the rest of it.
  EXPECT_THAT(first.out, HasSubstr("stalled riders (no progress in their last 3 s, no fall, short of the finish): 0"));
}

// Each rider's events: in time order within the race, every attack and crash in both riders'
// lists at the same moment, falls as counted, and a contact that lasts several steps once.
TEST_F(SimulateProgramTest, TheReportListsEachRidersEventsOnceAndFromBothSides) {
  const Output run = Run("--seed 7 --races 1", m_dir);
  ASSERT_EQ(run.exitCode, 0) << run.log;
  const auto json = nlohmann::json::parse(Read(m_dir / "race-0000.json"));
  const auto& riders = json.at("riders");
  ASSERT_FALSE(riders.empty());
  // Events may carry a time up to one second past the moment the result gives as the race's end.
  const float end = json.at("result").at("seconds").get<float>() + 1.0f;
  using Pairing = std::tuple<std::string, std::string, std::string, float>;  // what, rider, other, t
  // A multiset keeps duplicates: a pairing listed twice gives a count of 2 in the mirror check
  // below, where a set would hide it.
  std::multiset<Pairing> pairings;
  std::set<std::string> kinds;
  for (const auto& rider : riders) {
    const std::string name = rider.at("name");
    SCOPED_TRACE(name);
    float previous = 0.0f;
    // The time of the latest effect by kind, started afresh for each rider, so two riders may
    // touch the same kind of thing at the same moment.
    std::map<std::string, float> lastEffect;
    int falls = 0;
    for (const auto& event : rider.at("events")) {
      const float t = event.at("t");
      EXPECT_GE(t, previous) << event;
      EXPECT_LE(t, end) << event;
      previous = t;
      const std::string what = event.at("event").get<std::string>() + " " + event.at("kind").get<std::string>();
      kinds.insert(what);
      if (event.at("event") == "effect") {
        // Without this check operator[] would insert 0 for a kind not met yet, and a first contact
        // at 0.2 s would fail as a repeat.
        if (lastEffect.count(what)) {
          EXPECT_GT(t - lastEffect[what], 0.25f) << "one contact, one event: " << event;
        }
        lastEffect[what] = t;
      } else if (event.at("event") == "fall") {
        ++falls;
      } else {
        // The assertion ends the test with the event printed; the at("rider") below would throw on
        // an event without that field.
        ASSERT_TRUE(event.contains("rider")) << event;
        pairings.emplace(what, name, event.at("rider"), t);
      }
    }
    EXPECT_EQ(falls, rider.at("falls").get<int>());
  }
  // Seen from the other rider: given <-> received, into <-> fromBehind, the names swapped.
  const std::map<std::string, std::string> mirror{{"attack given", "attack received"},
                                                  {"attack received", "attack given"},
                                                  {"crash into", "crash fromBehind"},
                                                  {"crash fromBehind", "crash into"}};
  // The entry ("attack given", A, B, 3.5) needs exactly one ("attack received", B, A, 3.5). Times
  // are compared for equality, so both riders' lists have to carry the same value. A kind outside
  // the four in the table makes mirror.at throw, so a new paired event needs its two entries
  // there.
  for (const auto& [what, self, other, t] : pairings)
    EXPECT_EQ(pairings.count({mirror.at(what), other, self, t}), 1u) << what << " " << self << " " << other << " " << t;
  EXPECT_TRUE(kinds.count("effect speedBand") && kinds.count("effect jumpBoard") && kinds.count("crash into"))
      << "a whole race meets speed bands, jump boards and other riders";
}

// Races whose tracks put hydrants where the autopilot's line once crossed them: it steered at
// a lane beyond a hydrant without allowing for the road a slow turn takes, and ran into it.
TEST_F(SimulateProgramTest, TheAutopilotRidesRoundTheHydrants) {
  for (const char* seed : {"41", "97", "160"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    // A folder for each seed keeps a report of one race from being read as that of another.
    const fs::path folder = m_dir / seed;
    const Output run = Run(std::string("--seed ") + seed + " --races 1 --jobs 1", folder);
    ASSERT_EQ(run.exitCode, 0) << run.log;
    const auto json = nlohmann::json::parse(Read(folder / "race-0000.json"));
    // value() supplies a default when the result names no failCause, where at() would throw; a
    // race without one therefore passes this line.
    EXPECT_NE(json.at("result").value("failCause", ""), "hydrant") << json.at("result");
    for (const auto& rider : json.at("riders")) {
      // Only the player's own contacts are checked; a computer rider touching a hydrant does not
      // fail this test.
      if (!rider.at("player").get<bool>()) continue;
      for (const auto& event : rider.at("events"))
        EXPECT_FALSE(event.at("event") == "effect" && event.at("kind") == "hydrant") << event;
    }
  }
}

TEST_F(SimulateProgramTest, ReportsDoNotDependOnTheNumberOfJobs) {
  // --out sends the reports to a folder of their own, so both runs can share m_dir as working
  // directory.
  const Output one = Run("--seed 3 --races 4 --jobs 1 --difficulty Difficult --out " + (m_dir / "one").string(), m_dir);
  ASSERT_EQ(one.exitCode, 0) << one.log;
  const Output four = Run("--seed 3 --races 4 --jobs 4 --difficulty Difficult --out " + (m_dir / "four").string(), m_dir);
  ASSERT_EQ(four.exitCode, 0) << four.log;
  std::string previous;
  for (const char* name : {"race-0000.json", "race-0001.json", "race-0002.json", "race-0003.json", "race-chart.svg"}) {
    const std::string report = Read(m_dir / "one" / name);
    ASSERT_FALSE(report.empty()) << name;
    EXPECT_EQ(report, Read(m_dir / "four" / name)) << name;
    // previous holds the file before this one in the same run, so race-0001 is compared with
    // race-0000, race-0002 with race-0001 and so on. Two neighbours with equal text would mean
    // that the batch ran one race twice.
    EXPECT_NE(report, previous) << "each race has a seed of its own";
    previous = report;
  }
  EXPECT_THAT(four.out, HasSubstr("simulate: 4 races at Difficult, seed 3, 4 jobs"));
}

// A batch's terminal holds its progress and summary; the races' own information lines come only
// when asked for, before or after the subcommand.
TEST_F(SimulateProgramTest, TheRacesInformationLinesComeOnlyWhenAskedFor) {
  // The empty third argument replaces the fixture's "--log-level warning", so the program runs at
  // its own default level.
  const Output quiet = Run("--seed 7 --races 1", m_dir / "quiet", "");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.log;
  EXPECT_THAT(quiet.out, HasSubstr("simulate: 1 races at Normal, seed 7"));
  EXPECT_EQ(quiet.log.find("[I]"), std::string::npos) << quiet.log;
  struct Asked {
    const char* before;
    const char* after;
  };
  for (const Asked& asked : {Asked{"--log-level info", ""}, Asked{"", " --log-level info"}}) {
    // asked.before is passed in both cases. In the second it is empty, which drops the fixture's
    // default option and leaves the one after the subcommand to decide the level alone.
    const Output told = Run(std::string("--seed 7 --races 1") + asked.after, m_dir / "told", asked.before);
    ASSERT_EQ(told.exitCode, 0) << told.log;
    EXPECT_THAT(told.log, HasSubstr("[I] gameController.state = GameState.Run")) << asked.before << asked.after;
  }
}

TEST_F(SimulateProgramTest, BadOptionsAreRefusedWithTheReason) {
  const struct {
    const char* arguments;
    const char* message;
  } cases[] = {
      {"--difficulty Hard", "--difficulty"},
      {"--races 0", "--races"},
      {"--jobs 0", "--jobs"},
      {"--seed -1", "expected a whole number"},
  };
  for (const auto& c : cases) {
    const Output run = Run(c.arguments, m_dir);
    EXPECT_NE(run.exitCode, 0) << c.arguments;
    // The two streams are joined because the test asks only that the message appears, not on which
    // stream.
    EXPECT_THAT(run.log + run.out, HasSubstr(c.message)) << c.arguments;
  }
  // The four runs share m_dir as working directory, so this single check after the loop covers
  // them all.
  EXPECT_FALSE(fs::exists(m_dir / "race-0000.json")) << "nothing runs on bad options";
}

}  // namespace
