// A running race: the race scene booted as the game boots it, its track built, the field made
// from the shipped rider template with 6, 11 or 50 riders on a grid of start points, the player
// ridden by the autopilot through the pointer, the computer riders paced by the scene's curve.
// After 5 s of racing, every frame of 0.02 s (one fixed step and one pass of the per-frame work)
// is timed on its own, and right after it the same Bullet calls the step made are issued again
// straight to Bullet (BulletQueryReplay): the floor. Reported: microseconds per step, median and
// 99th percentile, for both, their ratio, heap allocations per step and how much faster than
// real time the race runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/simulate/RaceSimulation.h"
#include "engine/app/Engine.h"
#include "engine/physics/BulletQueryReplay.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "race/GameController.h"
#include "race/GameState.h"
#include "race/MapController.h"

namespace {

constexpr float kStep = engine::Time::kDefaultFixedStepSeconds;
constexpr int kWarmUpSteps = 250;  // 5 s: the field is strung out, pacing runs
constexpr int kMeasuredSteps = 1000;
constexpr int kColumns = 5;

// Start points in rows of five across the road, the first row where the scene's back row is.
void PlaceStartGrid(MapController& map, int riders) {
  map.m_birthPoints.clear();
  for (int i = 0; i < riders; ++i) {
    engine::GameObject* point = engine::GameObject::Create("BenchBirthPoint");
    point->GetTransform().SetPosition(
        glm::vec3(-3.6f + 1.8f * static_cast<float>(i % kColumns), 0.0f, 3.0f + 1.5f * static_cast<float>(i / kColumns)));
    map.m_birthPoints.emplace_back(point);
  }
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

void BM_RaceStep(benchmark::State& state) {
  const int riders = static_cast<int>(state.range(0));
  SimulateOptions options;
  options.seed = 7;
  options.difficulty = "Normal";
  options.maxRaceSeconds = 10000.0f;
  RaceSimulation race(options, 0, kStep);
  std::string error;
  if (!race.Boot(error)) return state.SkipWithError(error.c_str());
  MapController* map = race.Controller()->GetMapController();
  if (!map) return state.SkipWithError("the race scene has no map controller");
  PlaceStartGrid(*map, riders);
  if (!race.Start(error)) return state.SkipWithError(error.c_str());
  for (int i = 0; i < kWarmUpSteps; ++i)
    if (!race.Frame()) return state.SkipWithError("the race ended during the warm-up");

  engine::PhysicsWorld& physics = race.Engine().GetPhysics();
  engine::BulletQueryReplay floor(physics);
  std::vector<double> engineMicros, floorMicros;
  engineMicros.reserve(kMeasuredSteps);
  floorMicros.reserve(kMeasuredSteps);
  std::uint64_t allocations = 0;
  int skipped = 0;
  const engine::PhysicsQueryCounts before = physics.QueryCounts();
  for (auto _ : state) {
    floor.Begin();
    const std::uint64_t allocationsBefore = AllocationCount();
    const auto t0 = std::chrono::steady_clock::now();
    const bool running = race.Frame();
    const auto t1 = std::chrono::steady_clock::now();
    allocations += AllocationCount() - allocationsBefore;
    const double engineSeconds = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(engineSeconds);
    if (!running || race.Controller()->GetState() != GameState::Run) {
      state.SkipWithError("the race ended before the measured steps did");
      break;
    }
    // A step that made or destroyed Bullet objects (a fall turning a ragdoll loose) has no
    // replay; it counts for the engine but not in the comparison.
    if (const auto floorSeconds = floor.Replay()) {
      engineMicros.push_back(engineSeconds * 1e6);
      floorMicros.push_back(*floorSeconds * 1e6);
    } else {
      ++skipped;
    }
  }
  const engine::PhysicsQueryCounts& after = physics.QueryCounts();
  const double steps = static_cast<double>(state.iterations());
  double engineTotal = 0.0, floorTotal = 0.0;
  for (double v : engineMicros) engineTotal += v;
  for (double v : floorMicros) floorTotal += v;
  state.counters["riders"] = riders;
  state.counters["engine_us_median"] = Percentile(engineMicros, 0.5);
  state.counters["engine_us_p99"] = Percentile(engineMicros, 0.99);
  state.counters["floor_us_median"] = Percentile(floorMicros, 0.5);
  state.counters["floor_us_p99"] = Percentile(floorMicros, 0.99);
  state.counters["ratio_median"] = Percentile(engineMicros, 0.5) / std::max(1e-9, Percentile(floorMicros, 0.5));
  state.counters["ratio_total"] = engineTotal / std::max(1e-9, floorTotal);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
  state.counters["steps_not_compared"] = skipped;
  state.counters["sweeps_per_step"] = static_cast<double>(after.sweeps - before.sweeps) / steps;
  state.counters["region_sweeps_per_step"] = static_cast<double>(after.regionSweeps - before.regionSweeps) / steps;
  state.counters["exact_sweep_tests_per_step"] =
      static_cast<double>(after.exactSweepTests - before.exactSweepTests) / steps;
  state.counters["rays_per_step"] = static_cast<double>(after.rays - before.rays) / steps;
  state.counters["overlaps_per_step"] = static_cast<double>(after.overlapTests - before.overlapTests) / steps;
  state.counters["exact_overlap_tests_per_step"] =
      static_cast<double>(after.exactOverlapTests - before.exactOverlapTests) / steps;
  state.counters["shared_walk_overlaps_per_step"] =
      static_cast<double>(after.sharedWalkOverlapTests - before.sharedWalkOverlapTests) / steps;
  // Game seconds per wall second at the median step.
  state.counters["x_real_time"] = kStep * 1e6 / std::max(1e-9, Percentile(engineMicros, 0.5));
}
BENCHMARK(BM_RaceStep)->ArgName("riders")->Arg(6)->Arg(11)->Arg(50)->Iterations(kMeasuredSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
