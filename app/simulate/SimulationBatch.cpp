#include "app/simulate/SimulationBatch.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

#include "app/simulate/RaceChart.h"
#include "app/simulate/RaceSimulation.h"
#include "engine/assets/PreloadedFiles.h"
#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/web/WebClient.h"

namespace {

namespace fs = std::filesystem;

// Writes beside the target and renames, so a report on disk is always whole.
bool WriteWhole(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

// Writes the files this process's loads read, one a line, to `fd` and closes it.
void SendRecordedFiles(int fd) {
  std::string list;
  for (const std::string& file : engine::PreloadedFiles::Recorded()) list += file + "\n";
  for (std::size_t sent = 0; sent < list.size();) {
    const ssize_t n = write(fd, list.data() + sent, list.size() - sent);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  close(fd);
}

// One race in this (forked) process, its outcome line written to `resultFd`; never returns. With
// `filesFd` open, the race also sends the files it read once its field is on the grid.
[[noreturn]] void RunChild(const SimulateOptions& options, int index, const fs::path& out, int resultFd, int filesFd) {
  std::string error;
  int code = 0;
  // Fresh preferences for every race, in memory: a race neither reads the player's saved name and
  // settings nor leaves its own behind, so the same seed and index give the same race on every
  // machine, and no race waits on the disk for a file nobody keeps.
  engine::PlayerPrefs::UseMemoryOnly();
  if (filesFd >= 0) engine::PreloadedFiles::StartRecording();
  // The process ends with the report: taking the race's world apart first would only cost time.
  auto report = RaceSimulation::Run(options, index, error, RaceSimulation::Teardown::LeaveToProcessExit, [&] {
    if (filesFd >= 0) SendRecordedFiles(std::exchange(filesFd, -1));
  });
  if (filesFd >= 0) close(filesFd);
  if (report) {
    if (!WriteWhole(out / RaceReport::FileName(index), report->ToJson())) {
      engine::Log::Error("simulate: could not write " + (out / RaceReport::FileName(index)).string());
      code = 3;
    }
    // The first race is the batch's chart: the same race whatever the jobs.
    if (index == 0 && !WriteWhole(out / "race-chart.svg", RaceChart::Svg(*report))) {
      engine::Log::Error("simulate: could not write " + (out / "race-chart.svg").string());
      code = 3;
    }
    SimulationBatch::RaceOutcome outcome;
    outcome.index = index;
    outcome.outcome = report->outcome;
    outcome.failCause = report->failCause.empty() ? "-" : report->failCause;
    outcome.playerPlace = report->Player() ? report->Player()->finalRanking : 0;
    outcome.finishGap = report->FinishGap();
    outcome.riders = static_cast<int>(report->riders.size());
    outcome.stalled = report->StalledRiders();
    const std::string line = outcome.Line();
    // One short line fits the pipe's buffer, so the write completes before the batch reads.
    if (write(resultFd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) code = 3;
  } else {
    engine::Log::Error("simulate: race " + std::to_string(index) + ": " + error);
    code = 2;
  }
  std::fflush(nullptr);
  _exit(code);
}

// Preloads the files listed, one a line, on `fd` until it closes, then closes it. The batch
// process starts no thread: every race forked after this inherits a single-threaded copy.
void PreloadFilesFrom(int fd) {
  std::string list;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) list.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  std::istringstream lines(list);
  for (std::string file, error; std::getline(lines, file);)
    if (!file.empty() && !engine::PreloadedFiles::Add(file, error)) engine::Log::Debug("simulate: not preloaded: " + error);
}

// A race process forked by the batch, and its ends of the pipes to it.
struct RaceProcess {
  pid_t pid = -1;
  int index = 0;
  int resultFd = -1;  // its outcome line
  int filesFd = -1;   // the files it read, when it was asked for them
  int goFd = -1;      // a race forked ahead waits until a byte arrives here
};

// Forks the race `index`. `listFiles`: it sends the files it read. `ahead`: it waits, forked
// but idle, until Start, so that a core that comes free takes it without waiting for a fork.
// pid -1 when the process cannot be made.
RaceProcess ForkRace(const SimulateOptions& options, int index, const fs::path& out, bool listFiles, bool ahead) {
  RaceProcess race;
  race.index = index;
  int result[2], files[2] = {-1, -1}, go[2] = {-1, -1};
  if (pipe(result) != 0) {
    engine::Log::Error("simulate: cannot open a pipe to a race process");
    return race;
  }
  if (listFiles && pipe(files) != 0) files[0] = files[1] = -1;
  // A socket, so that starting a race that is gone is an error rather than SIGPIPE.
  if (ahead && socketpair(AF_UNIX, SOCK_STREAM, 0, go) != 0) {
    for (int fd : {result[0], result[1], files[0], files[1]})
      if (fd >= 0) close(fd);
    engine::Log::Error("simulate: cannot open a pipe to a race process");
    return race;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    for (int fd : {result[0], files[0], go[1]})
      if (fd >= 0) close(fd);
    if (go[0] >= 0) {
      char start = 0;
      // No byte: the batch ended without this race (it stopped or died); leave quietly.
      if (read(go[0], &start, 1) != 1) _exit(4);
      close(go[0]);
    }
    RunChild(options, index, out, result[1], files[1]);
  }
  for (int fd : {result[1], files[1], go[0]})
    if (fd >= 0) close(fd);
  if (pid < 0) {
    for (int fd : {result[0], files[0], go[1]})
      if (fd >= 0) close(fd);
    engine::Log::Error("simulate: cannot start a race process");
    return race;
  }
  race.pid = pid;
  race.resultFd = result[0];
  race.filesFd = files[0];
  race.goFd = go[1];
  return race;
}

// Lets a race forked ahead run. One that is gone fails when it is reaped.
void Start(RaceProcess& race) {
  const char start = 1;
  (void)send(race.goFd, &start, 1, MSG_NOSIGNAL);
  close(race.goFd);
  race.goFd = -1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::string SimulationBatch::RaceOutcome::Line() const {
  char gap[32];
  std::snprintf(gap, sizeof gap, "%.3f", finishGap);
  return std::to_string(index) + " " + outcome + " " + failCause + " " + std::to_string(playerPlace) + " " + gap + " " +
         std::to_string(riders) + " " + std::to_string(stalled) + "\n";
}

bool SimulationBatch::RaceOutcome::FromLine(const std::string& line, RaceOutcome& outcome) {
  std::istringstream in(line);
  return static_cast<bool>(in >> outcome.index >> outcome.outcome >> outcome.failCause >> outcome.playerPlace >>
                           outcome.finishGap >> outcome.riders >> outcome.stalled);
}

std::string SimulationBatch::Summary(const SimulateOptions& options, const std::vector<RaceOutcome>& reports, int jobs,
                                     double wallSeconds) {
  int finished = 0, firsts = 0, fails = 0, drops = 0, unfinished = 0, stalled = 0, stalledRaces = 0;
  std::map<int, int> positions;
  std::vector<double> gaps;
  for (const RaceOutcome& report : reports) {
    if (report.outcome == "win") {
      ++finished;
      ++positions[report.playerPlace];
      if (report.playerPlace == 1) ++firsts;
    } else if (report.outcome == "fail") {
      (report.failCause == "edge" ? drops : fails)++;
    } else {
      ++unfinished;
    }
    if (report.outcome != "unfinished" && report.riders > 1) gaps.push_back(report.finishGap);
    stalled += report.stalled;
    stalledRaces += report.stalled > 0 ? 1 : 0;
  }
  std::string text = "simulate: " + std::to_string(reports.size()) + " races at " + options.difficulty + ", seed " +
                     std::to_string(options.seed) + ", " + std::to_string(jobs) + " jobs, " + Fixed(wallSeconds, 2) +
                     " s (" + Fixed(wallSeconds > 0 ? reports.size() / wallSeconds : 0.0, 2) + " races/s)\n";
  text += "player: " + std::to_string(finished) + " finished (" + std::to_string(firsts) + " wins in first place), " +
          std::to_string(fails) + " fails on a hydrant, " + std::to_string(drops) + " drops off the edge, " +
          std::to_string(unfinished) + " unfinished\n";
  text += "finish positions of the player:\n";
  int most = 1;
  for (const auto& [place, count] : positions) most = std::max(most, count);
  for (const auto& [place, count] : positions) {
    const int bar = std::max(1, count * 40 / most);
    text += "  " + (place > 0 ? std::to_string(place) : std::string("?")) + "\t|" + std::string(bar, '#') + " " +
            std::to_string(count) + "\n";
  }
  if (positions.empty()) text += "  (no finish)\n";
  text += "median gap from leader to last rider at the result: " +
          (gaps.empty() ? std::string("none (no race with a result and two riders)") : Fixed(Median(gaps), 2) + " m") +
          "\n";
  text += "stalled riders (no progress in their last 3 s, no fall, short of the finish): " + std::to_string(stalled) +
          " in " + std::to_string(stalledRaces) + " races\n";
  return text;
}

int SimulationBatch::Run(const SimulateOptions& options) {
  const fs::path out = options.out.empty() ? fs::path(".") : fs::path(options.out);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (!fs::is_directory(out)) {
    engine::Log::Error("simulate: the report folder " + out.string() + " cannot be made");
    return 1;
  }
  const int jobs = std::max(1, options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()));
  const auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };

  std::map<pid_t, RaceProcess> running;
  RaceProcess ahead;  // the next race, forked and waiting for a free core
  std::vector<RaceOutcome> outcomes;
  int next = 0, done = 0, failed = 0;
  bool progressShown = false;
  std::fflush(nullptr);  // nothing buffered is written twice by the children
  // Every race's engine sets libcurl up; done here once, the races inherit it. It starts no thread.
  engine::WebClient::InitLibrary();
  while (done < options.races) {
    bool forkFailed = false;
    int filesFd = -1;  // the first race's list of the files it read
    while (static_cast<int>(running.size()) < jobs && (ahead.pid > 0 || next < options.races)) {
      if (ahead.pid > 0) {
        // A race that died before its start is reported when it is reaped.
        Start(ahead);
        const pid_t pid = ahead.pid;
        running[pid] = std::exchange(ahead, RaceProcess{});
        continue;
      }
      // The first race tells the batch which files a race reads.
      RaceProcess race = ForkRace(options, next, out, next == 0, false);
      if (race.pid < 0) {
        forkFailed = true;
        break;
      }
      ++next;
      if (race.filesFd >= 0) filesFd = std::exchange(race.filesFd, -1);
      running[race.pid] = race;
    }
    // While the first races run, the batch reads and parses the files they read, once: the races
    // forked from now on inherit them and skip the disk and the parser.
    if (filesFd >= 0) PreloadFilesFrom(std::exchange(filesFd, -1));
    // Every core busy: fork the next race now, while the others run, rather than when a core frees.
    if (ahead.pid < 0 && next < options.races && static_cast<int>(running.size()) == jobs && !forkFailed) {
      ahead = ForkRace(options, next, out, false, true);
      if (ahead.pid > 0) ++next;
    }
    if (running.empty()) {
      failed += options.races - done;
      break;
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    if (pid == ahead.pid) {
      // Gone before its start: the race counts as failed.
      close(ahead.resultFd);
      close(ahead.goFd);
      engine::Log::Error("simulate: race " + std::to_string(ahead.index) + " failed");
      ahead = RaceProcess{};
      ++failed;
      ++done;
      continue;
    }
    auto it = running.find(pid);
    if (it == running.end()) continue;
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = read(it->second.resultFd, buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    close(it->second.resultFd);
    RaceOutcome outcome;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !RaceOutcome::FromLine(line, outcome)) {
      ++failed;
      engine::Log::Error("simulate: race " + std::to_string(it->second.index) + " failed");
    } else {
      outcomes.push_back(outcome);
    }
    running.erase(it);
    ++done;
    if (elapsed() > 1.0) {
      std::cerr << "\rsimulate: " << done << "/" << options.races << " races, "
                << Fixed(done / elapsed(), 2) << " races/s" << std::flush;
      progressShown = true;
    }
  }
  if (progressShown) std::cerr << "\n";
  const double wallSeconds = elapsed();

  std::sort(outcomes.begin(), outcomes.end(), [](const RaceOutcome& a, const RaceOutcome& b) { return a.index < b.index; });
  std::cout << Summary(options, outcomes, jobs, wallSeconds);
  // CPU time is what a race costs whatever else the machine runs: races per second at N jobs
  // reach N times the one-job rate only as far as N cores are free.
  rusage children{};
  if (getrusage(RUSAGE_CHILDREN, &children) == 0 && done > 0) {
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    const double cpu = seconds(children.ru_utime) + seconds(children.ru_stime);
    std::cout << "cpu: " << Fixed(cpu / done, 3) << " s per race in the race processes (user+sys), "
              << Fixed(wallSeconds > 0 ? cpu / wallSeconds : 0.0, 1) << " cores busy on average\n";
  }
  if (!outcomes.empty() && outcomes.front().index == 0) std::cout << "chart of race 0: " << (out / "race-chart.svg").string() << "\n";
  std::cout << "reports: " << (out / "race-NNNN.json").string() << "\n";
  std::cout << std::flush;
  return failed == 0 ? 0 : 1;
}
