// What the machine itself allows a batch of races: the same loop run by one process alone and then
// by as many processes as there are cores at once, as `bikerace simulate --jobs N` runs races.
// "compute" keeps to registers, so only a clock that drops with every core busy slows it;
// "chase" follows a random chain through 64 MB, bound by memory latency and the shared cache;
// "stream" sums 64 MB over and over, bound by memory bandwidth. Reported: each process's wall and
// CPU seconds alone and with the others, and `efficiency`, the first over the second: the
// ceiling for a batch's "N-job rate / (N × one-job rate)". Run it on an otherwise idle machine;
// with other work running, the CPU efficiency still shows what sharing the cores costs.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMemoryBytes = 64u << 20;

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The loop's result goes nowhere the compiler can see through.
void Keep(std::uint64_t value) { benchmark::DoNotOptimize(value); }

void Compute() {
  double x = 1.0, y = 1.000001;
  for (long i = 0; i < 300'000'000L; ++i) {
    x = x * y + 1e-9;
    y = y * 0.9999999 + 1e-7;
  }
  Keep(static_cast<std::uint64_t>(x));
}

std::vector<std::uint64_t> Chain() {
  // A single cycle through every slot in a random order (Sattolo), so each step misses the cache.
  const std::size_t n = kMemoryBytes / sizeof(std::uint64_t);
  std::vector<std::uint64_t> next(n);
  for (std::size_t i = 0; i < n; ++i) next[i] = i;
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = n - 1; i > 0; --i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::swap(next[i], next[state % i]);
  }
  return next;
}

void Chase(const std::vector<std::uint64_t>& next) {
  std::uint64_t at = 0;
  for (long i = 0; i < 6'000'000L; ++i) at = next[at];
  Keep(at);
}

void Stream(const std::vector<std::uint64_t>& data) {
  std::uint64_t sum = 0;
  for (int pass = 0; pass < 200; ++pass)
    for (std::uint64_t v : data) sum += v;
  Keep(sum);
}

struct Timing {
  double wall = 0.0;
  double cpu = 0.0;
};

// Runs `loop` in `processes` forked processes at once (each prepares its own memory first, outside
// the time) and returns the mean of their timings.
template <class Loop>
Timing RunTogether(int processes, Loop loop) {
  std::vector<int> reads;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      const Timing t = loop();
      const ssize_t written = write(fds[1], &t, sizeof t);
      _exit(written == static_cast<ssize_t>(sizeof t) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
      close(fds[0]);
      break;
    }
    reads.push_back(fds[0]);
    children.push_back(pid);
  }
  Timing sum;
  int counted = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Timing t;
    if (read(reads[i], &t, sizeof t) == static_cast<ssize_t>(sizeof t)) {
      sum.wall += t.wall;
      sum.cpu += t.cpu;
      ++counted;
    }
    close(reads[i]);
    waitpid(children[i], nullptr, 0);
  }
  if (counted > 0) {
    sum.wall /= counted;
    sum.cpu /= counted;
  }
  return sum;
}

template <class Prepare, class Work>
auto Timed(Prepare prepare, Work work) {
  return [=] {
    const auto memory = prepare();
    const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    work(memory);
    return Timing{Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
  };
}

void BM_Ceiling(benchmark::State& state) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto none = [] { return 0; };
  auto data = [] { return std::vector<std::uint64_t>(kMemoryBytes / sizeof(std::uint64_t), 1); };
  std::function<Timing()> loop;
  switch (state.range(0)) {
    case 0: loop = Timed(none, [](int) { Compute(); }); state.SetLabel("compute"); break;
    case 1: loop = Timed(Chain, [](const std::vector<std::uint64_t>& next) { Chase(next); }); state.SetLabel("chase"); break;
    default: loop = Timed(data, [](const std::vector<std::uint64_t>& v) { Stream(v); }); state.SetLabel("stream"); break;
  }
  Timing alone, together;
  for (auto _ : state) {
    alone = RunTogether(1, loop);
    together = RunTogether(cores, loop);
  }
  state.counters["processes"] = cores;
  state.counters["alone_wall_s"] = alone.wall;
  state.counters["alone_cpu_s"] = alone.cpu;
  state.counters["together_wall_s"] = together.wall;
  state.counters["together_cpu_s"] = together.cpu;
  state.counters["efficiency_wall"] = together.wall > 0 ? alone.wall / together.wall : 0.0;
  state.counters["efficiency_cpu"] = together.cpu > 0 ? alone.cpu / together.cpu : 0.0;
}
BENCHMARK(BM_Ceiling)->ArgName("loop")->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
