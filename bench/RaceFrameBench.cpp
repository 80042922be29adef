// Frame times of the race as a player sees it: the game booted into its race scene in an
// offscreen window at 720x1280 on whatever GL the machine has (Mesa's llvmpipe without a GPU),
// played through its screens by the autoplayer (login, match, countdown, the race ridden by the
// autopilot through the pointer, the result screen, the next race), with 11 riders: the scene's
// eight birth points and three more behind them. Only frames of a race under way are measured.
// The counters give the median and 99th percentile of the simulation, of the drawing calls, of
// presenting the frame including the wait for the rasteriser (llvmpipe fills pixels there, not in
// the draw calls) and of the whole frame, as the F3 overlay shows them, and the heap allocations
// per frame; and the processor time of all the process's threads per frame, the rasteriser's work,
// which a loaded machine stretches less than the wall-clock times, and the swap alone (offscreen it
// copies nothing; BIKERACE_BENCH_WINDOW=1 measures a real window, e.g. under xvfb-run).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "app/autoplay/Autoplayer.h"
#include "engine/app/Engine.h"
#include "engine/assets/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameInput.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/FrameTimings.h"
#include "engine/render/GlRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/GameRegistration.h"
#include "race/GameController.h"
#include "race/MapController.h"

namespace {

constexpr int kRiders = 11;
constexpr int kMaxSetUpFrames = 60 * 60;  // the boot flow, login and match screens take far less

MapController* FindMap() {
  MapController* found = nullptr;
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      if (!found) found = root->GetComponentInChildren<MapController>(true);
  });
  return found;
}

// Birth points beyond the scene's, a row behind its last one, so the roster lines up kRiders.
bool AddBirthPoints(MapController& map) {
  if (map.m_birthPoints.empty() || !map.m_birthPoints.back().Get()) return false;
  engine::GameObject& last = *map.m_birthPoints.back().Get();
  engine::Transform* parent = last.GetTransform().GetParent();
  const glm::vec3 row = last.GetTransform().LocalPosition() - glm::vec3(0.0f, 0.0f, 2.0f);
  for (int i = static_cast<int>(map.m_birthPoints.size()); i < kRiders; ++i) {
    engine::GameObject* point = engine::GameObject::Create("Point" + std::to_string(i + 1), parent);
    point->GetTransform().SetLocalPosition(glm::vec3(-1.8f + 1.8f * static_cast<float>(i % 3), row.y, row.z));
    map.m_birthPoints.emplace_back(point);
  }
  return true;
}

// Processor time of every thread of the process, the rasteriser's as well as the game's.
double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void BM_RaceFrame(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  const auto prefs = std::filesystem::temp_directory_path() / ("bikerace-race-frame-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(prefs);
  engine::PlayerPrefs::SetStorageDirectory(prefs.string());
  engine::Engine engine(engine::EngineSettings{.seed = 7});
  RegisterGame();
  engine::WindowSettings settings;
  settings.width = 720;
  settings.height = 1280;
  settings.offscreen = !std::getenv("BIKERACE_BENCH_WINDOW");  // set: a real window, where a display is
  settings.vsync = false;
  settings.fixedFrameSeconds = 1.0f / 60.0f;
  auto platform = engine::SdlPlatform::Open(settings);
  if (!platform || !engine::SceneLoader::Current().LoadScene("Boot")) {
    state.SkipWithError("no offscreen window or no boot scene");
    return;
  }
  engine.SetRenderer(platform->Renderer());
  engine::GlRenderer& renderer = platform->GetRenderer();
  Autoplayer player(7);
  engine::FrameInput frame;
  auto runFrame = [&] {
    platform->BeginFrame(frame);
    player.Fill(frame);
    engine.RunFrame(frame);
    renderer.Finish();  // the offscreen swap alone would not wait for the rasteriser
    platform->EndFrame();
  };
  auto racing = [] { return GameController::TheController() && GameController::TheController()->GetState() == GameState::Run; };

  // The race scene up, with its extra birth points before the match screen lines the field up.
  bool pointsAdded = false;
  for (int i = 0; i < kMaxSetUpFrames && !racing(); ++i) {
    if (!pointsAdded)
      if (MapController* map = FindMap()) pointsAdded = AddBirthPoints(*map);
    runFrame();
  }
  if (!racing() || !pointsAdded) {
    state.SkipWithError(player.Failure().empty() ? "no race under way" : player.Failure().c_str());
    return;
  }
  for (int i = 0; i < 120; ++i) runFrame();  // the field under way

  engine::FrameTimings timings;  // the measured frames alone, as the overlay keeps them
  std::int64_t frames = 0;
  std::uint64_t allocations = 0;
  std::vector<double> cpuSeconds(600), swapSeconds(600);  // the last 600 measured frames
  for (auto _ : state) {
    // Between races (result screen, match screen, countdown) nothing is measured.
    while (!racing()) runFrame();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    platform->BeginFrame(frame);
    player.Fill(frame);  // the player's finger, not the game: its own allocations are not counted
    const std::uint64_t before = AllocationCount();
    std::chrono::steady_clock::time_point presentStart, end, swapStart;
    {
      const AllocationTrace trace;
      engine.RunFrame(frame);
      presentStart = std::chrono::steady_clock::now();
      renderer.Finish();
      swapStart = std::chrono::steady_clock::now();
      platform->EndFrame();
      end = std::chrono::steady_clock::now();
    }
    cpuSeconds[static_cast<std::size_t>(frames) % cpuSeconds.size()] = ProcessCpuSeconds() - cpuStart;
    swapSeconds[static_cast<std::size_t>(frames) % swapSeconds.size()] =
        std::chrono::duration<double>(end - swapStart).count();
    allocations += AllocationCount() - before;
    if (AllocationCount() != before && std::getenv("BIKERACE_ALLOCATION_TRACE"))
      std::fprintf(stderr, "measured frame %lld: %llu allocations, %d particles, %d labels drawn\n",
                   static_cast<long long>(frames), static_cast<unsigned long long>(AllocationCount() - before),
                   renderer.LastStats().particlesDrawn, renderer.LastStats().labelsDrawn);
    ++frames;
    timings.Add(engine.LastSimulationSeconds(), engine.LastDrawSeconds(),
                std::chrono::duration<double>(end - presentStart).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  auto ms = [&](engine::FrameTimings::Phase phase, double fraction) { return timings.Percentile(phase, fraction) * 1000.0; };
  using engine::FrameTimings;
  state.counters["sim_median_ms"] = ms(FrameTimings::kSimulation, 0.5);
  state.counters["sim_p99_ms"] = ms(FrameTimings::kSimulation, 0.99);
  state.counters["draw_median_ms"] = ms(FrameTimings::kDrawing, 0.5);
  state.counters["draw_p99_ms"] = ms(FrameTimings::kDrawing, 0.99);
  state.counters["present_median_ms"] = ms(FrameTimings::kPresenting, 0.5);
  state.counters["present_p99_ms"] = ms(FrameTimings::kPresenting, 0.99);
  state.counters["frame_median_ms"] = ms(FrameTimings::kWhole, 0.5);
  state.counters["frame_p99_ms"] = ms(FrameTimings::kWhole, 0.99);
  auto medianMs = [&](std::vector<double>& seconds) {
    seconds.resize(std::min<std::size_t>(seconds.size(), static_cast<std::size_t>(frames)));
    std::sort(seconds.begin(), seconds.end());
    return seconds.empty() ? 0.0 : seconds[seconds.size() / 2] * 1000.0;
  };
  state.counters["cpu_all_threads_median_ms"] = medianMs(cpuSeconds);
  state.counters["swap_median_ms"] = medianMs(swapSeconds);  // of presenting, after the rasteriser is done
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["meshes_drawn"] = renderer.LastStats().meshesDrawn;
  state.counters["draw_calls"] = renderer.LastStats().drawCalls;
  state.counters["triangles"] = renderer.LastStats().trianglesDrawn;
  engine.SetRenderer(nullptr);
  std::filesystem::remove_all(prefs);
}
// 600 frames: the overlay's window, ten seconds of racing.
BENCHMARK(BM_RaceFrame)->Iterations(600)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
