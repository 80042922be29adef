// Loading the names table at 100,000 rows, against only reading the same file's bytes. The
// ratio printed at the end says how much the row reader costs on top of the disk read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ResourceRoots.h"
#include "engine/assets/TextAsset.h"
#include "tables/impl/Names_tableModelImpl.h"

namespace {

// The one count behind the table's header, the generated ids, the items-per-second figure and the
// check for a whole load, so changing it here keeps them in step.
constexpr int kRows = 100000;

// Appends the low `width` bytes of `value`, highest byte first; bits above that width are dropped.
// For example, 100000 at width 4 shifts by 24, 16, 8 and 0 and appends 00 01 86 A0.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Names like the designers' (short, some not ASCII), numbered so that every key differs.
std::vector<std::uint8_t> MakeNamesTable() {
  const char* stems[] = {"Rider", "Zoë", "Jürgen", "Δημήτρης", "健太", "Siobhán", "Mateo", "Ngozi"};
  std::vector<std::uint8_t> bytes;
  PutBigEndian(bytes, kRows, 4);
  for (int id = 1; id <= kRows; ++id) {
    const std::string name = std::string(stems[id % 8]) + " " + std::to_string(id);
    // Both lengths count their own two bytes, and name.size() counts UTF-8 bytes, not characters.
    // Id 6 gives "Mateo 6", 7 bytes: the string length is 9 and the row length 2 + 4 + 2 + 7 = 15.
    PutBigEndian(bytes, 2 + 4 + 2 + name.size(), 2);
    PutBigEndian(bytes, static_cast<std::uint32_t>(id), 4);
    PutBigEndian(bytes, name.size() + 2, 2);
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  return bytes;
}

// The generated table in a temp folder that is the only resource root while the benchmarks run.
class NamesTableFolder {
 public:
  NamesTableFolder() {
    // mkdtemp overwrites the six X's in place, so it needs this writable string, which afterwards
    // holds the folder's real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "bikerace-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    m_root = pattern;
    std::filesystem::create_directories(m_root / "LocalModel");
    const auto bytes = MakeNamesTable();
    // The stream is a temporary: it closes at the end of this statement, so the file is flushed
    // before a benchmark can read it.
    std::ofstream(m_root / "LocalModel/Names_table.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    m_size = bytes.size();
    engine::ResourceRoots::Set({m_root});
  }
  ~NamesTableFolder() {
    // The roots go back to their defaults before the folder they point to is deleted.
    engine::ResourceRoots::ResetToDefaults();
    // With an error code, remove_all reports a failed delete through it instead of throwing out of
    // a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  std::size_t Size() const { return m_size; }

 private:
  std::filesystem::path m_root;
  std::size_t m_size = 0;
};

// Built on the first call and shared by both benchmarks, so the table is generated once; it is
// destroyed when the program exits.
NamesTableFolder& Folder() {
  static NamesTableFolder folder;
  return folder;
}

void BM_ReadFileBytes(benchmark::State& state) {
  // Called ahead of the loop so that generating and writing the table stays out of the timing.
  Folder();
  for (auto _ : state) {
    auto bytes = engine::TextAsset::LoadBytes("LocalModel/Names_table");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Folder().Size()));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

void BM_LoadNamesTable(benchmark::State& state) {
  Folder();
  std::size_t rows = 0;
  for (auto _ : state) {
    // Each iteration builds and destroys its own model, so construction, the full listing and one
    // lookup by id are all timed.
    Names_tableModelImpl model;
    rows = model.GetAllElement().size();
    benchmark::DoNotOptimize(model.GetElementById(kRows / 2));
  }
  // A run marked with an error is left out of the reporter's times, so a partial load yields no
  // ratio.
  if (rows != static_cast<std::size_t>(kRows)) state.SkipWithError("the generated table did not load whole");
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Folder().Size()));
}
BENCHMARK(BM_LoadNamesTable)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and remembers their times for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregates such as means are left out; with repetitions the last run of a name wins. The
    // times are in milliseconds, the unit both benchmarks are registered with.
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    auto load = m_seconds.find("BM_LoadNamesTable");
    auto read = m_seconds.find("BM_ReadFileBytes");
    // A command-line filter can leave either benchmark out, and then nothing is printed.
    if (load == m_seconds.end() || read == m_seconds.end() || read->second <= 0) return;
    std::printf("\nloading the table takes %.2f times as long as reading its bytes (%.3f ms vs %.3f ms)\n",
                load->second / read->second, load->second, read->second);
  }

 private:
  std::map<std::string, double> m_seconds;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
