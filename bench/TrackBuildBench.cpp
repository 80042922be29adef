// Building and rebuilding the race track from the shipped level's templates, with 15, 150 and
// 1,500 background pieces. The per-piece time (background and path pieces together) should stay
// flat as the track grows: the build is linear in its pieces. And pieces made into a race on the
// longest track, whose loose parts make the physics world's batches of new colliders costly.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/assets/Resources.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "game/GameRegistration.h"
#include "race/LevelSettings.h"
#include "race/MapController.h"

namespace {

// A track generator over a copy of the shipped level with `backgroundCount` background pieces.
struct TrackBench {
  explicit TrackBench(int backgroundCount) {
    RegisterGame();
    auto shipped = engine::Resources::Load<LevelSettings>("Levels/Level01");
    if (!shipped) return;
    auto level = std::make_shared<LevelSettings>(*shipped);
    level->MaxMapItemCount = backgroundCount;
    map = engine::GameObject::Create("Map")->AddComponent<MapController>();
    map->CurrentLevelResources = engine::AssetRef<LevelSettings>(level);
  }
  // A build as the race's frame sees it: the pieces placed, then the next physics step, where
  // the pieces' static colliders enter the broadphase.
  void Build() {
    map->OnInit();
    engine::PhysicsWorld::Current().Step(0.02f);
  }
  void Rebuild() {
    map->OnReset();
    engine::PhysicsWorld::Current().Step(0.02f);
  }
  std::size_t Pieces() const { return map->m_BackgroundMapItems.size() + map->m_PathItems.size(); }
  // Everything the builds placed, so the next first build starts from an empty scene.
  void DestroyTrack() {
    engine::GameObject::DestroyImmediate(map->m_StartBackgroundItem.Get());
    engine::GameObject::DestroyImmediate(map->m_EndBackgroundItem.Get());
    engine::GameObject::DestroyImmediate(map->m_BackgroundMapItems);
    engine::GameObject::DestroyImmediate(map->m_PathItems);
    map->m_BackgroundMapItems.clear();
    map->m_PathItems.clear();
  }

  engine::Engine engine{engine::EngineSettings{.seed = 1}};
  MapController* map = nullptr;
};

void ReportPerPiece(benchmark::State& state, double pieces) {
  state.counters["pieces"] = benchmark::Counter(pieces, benchmark::Counter::kAvgIterations);
  // Seconds per placed piece (shown in the time unit of the counter: s, so read 1e-6 as 1 us).
  state.counters["per_piece"] = benchmark::Counter(pieces, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BuildTrack(benchmark::State& state) {
  TrackBench bench(static_cast<int>(state.range(0)));
  if (!bench.map) return state.SkipWithError("Levels/Level01 did not load");
  double pieces = 0;
  for (auto _ : state) {
    bench.Build();
    state.PauseTiming();
    pieces += static_cast<double>(bench.Pieces());
    bench.DestroyTrack();
    state.ResumeTiming();
  }
  ReportPerPiece(state, pieces);
}

void BM_RebuildTrack(benchmark::State& state) {
  TrackBench bench(static_cast<int>(state.range(0)));
  if (!bench.map) return state.SkipWithError("Levels/Level01 did not load");
  bench.Build();
  double pieces = 0;
  for (auto _ : state) {
    bench.Rebuild();
    pieces += static_cast<double>(bench.Pieces());
  }
  ReportPerPiece(state, pieces);
}

// Pieces made into a race on a long track, its loose parts all in the world: the cost of
// entering their colliders into the broadphase (at the first query after them).
void BM_SpawnIntoTrack(benchmark::State& state) {
  TrackBench bench(1500);
  if (!bench.map) return state.SkipWithError("Levels/Level01 did not load");
  bench.Build();
  engine::PhysicsWorld& physics = engine::PhysicsWorld::Current();
  for (int i = 0; i < 3; ++i) physics.Step(0.02f);
  const auto& piece = bench.map->CurrentLevelResources.Get()->BackgroundMapItemList.front();
  std::vector<engine::Ref<engine::GameObject>> spawned;
  engine::RaycastHit hit;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < state.range(0); ++i)
      spawned.emplace_back(engine::GameObject::Instantiate(piece->Root(), glm::vec3(0.0f, 0.0f, 12.0f * i), glm::quat(1, 0, 0, 0)));
    state.ResumeTiming();
    physics.Raycast(glm::vec3(0.0f, 100.0f, -50.0f), glm::vec3(0.0f, -1.0f, 0.0f), 1.0f, ~0, hit,
                    engine::QueryTriggerInteraction::Ignore);
    state.PauseTiming();
    engine::GameObject::DestroyImmediate(spawned);
    spawned.clear();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_SpawnIntoTrack)->Arg(2)->Arg(8)->Arg(32)->Arg(128)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildTrack)->Arg(15)->Arg(150)->Arg(1500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildTrack)->Arg(15)->Arg(150)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
