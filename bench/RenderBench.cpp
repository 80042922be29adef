// Frame times in an offscreen window on whatever GL the machine has (Mesa's llvmpipe without a
// GPU) at 720x1280: the login screen as the game shows it, its widgets alone, and a long track of 2,000 meshes of which about a tenth
// lie within the camera's far plane; each also with the pointer moving every frame (a drag on
// the track, as steering is), through SDL's event queue like the player's own. Each iteration
// is one frame; the counters give the median and 99th percentile of the simulation, of the
// drawing calls, and of presenting the frame including the wait for the rasteriser (llvmpipe
// fills pixels there, not in the draw calls).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/Engine.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/geometry/ProceduralMesh.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameInput.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiRoot.h"
#include "game/GameRegistration.h"

namespace {

// Moves its object sideways in fixed steps, as riders do, so that interpolation has work.
class Sway : public engine::Component {
 public:
  void FixedUpdate() override {
    m_phase += 0.05f;
    GetTransform().Translate({0.02f * std::sin(m_phase), 0.0f, 0.0f});
  }

 private:
  float m_phase = 0.0f;
};

struct Samples {
  std::vector<double> simulation, drawing, presenting;
  std::uint64_t allocationsAtStart = AllocationCount();
  std::size_t frames = 0;
  void Reserve(std::size_t n) {
    simulation.reserve(n);
    drawing.reserve(n);
    presenting.reserve(n);
  }
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
  return values[at];
}

std::unique_ptr<engine::SdlPlatform> OpenWindow() {
  engine::WindowSettings settings;
  settings.offscreen = true;
  settings.vsync = false;
  settings.fixedFrameSeconds = 1.0f / 60.0f;
  return engine::SdlPlatform::Open(settings);
}

// The pointer's motion before each frame, when the case moves it.
struct Pointer {
  bool moving = false;
  int frame = 0;
  void BeforeFrame() {
    if (!moving) return;
    ++frame;
    engine::SdlPlatform::PushMouseMotion(200 + (frame * 7) % 320, 900 - (frame * 3) % 200);
  }
};

// One frame as the frame driver runs it: the same FrameInput from frame to frame.
void RunFrame(engine::Engine& engine, engine::SdlPlatform& platform, engine::FrameInput& frame, Pointer& pointer,
              Samples* samples) {
  pointer.BeforeFrame();
  platform.BeginFrame(frame);
  engine.RunFrame(frame);
  const auto presentStart = std::chrono::steady_clock::now();
  platform.GetRenderer().Finish();  // the offscreen swap alone would not wait for the rasteriser
  platform.EndFrame();
  const double present = std::chrono::duration<double>(std::chrono::steady_clock::now() - presentStart).count();
  if (!samples) return;
  ++samples->frames;
  samples->simulation.push_back(engine.LastSimulationSeconds());
  samples->drawing.push_back(engine.LastDrawSeconds());
  samples->presenting.push_back(present);
}

void Report(benchmark::State& state, const Samples& samples) {
  // Counted first: the percentiles and the counters below allocate themselves.
  const std::uint64_t allocations = AllocationCount() - samples.allocationsAtStart;
  auto ms = [](double seconds) { return seconds * 1000.0; };
  state.counters["sim_median_ms"] = ms(Percentile(samples.simulation, 0.5));
  state.counters["sim_p99_ms"] = ms(Percentile(samples.simulation, 0.99));
  state.counters["draw_median_ms"] = ms(Percentile(samples.drawing, 0.5));
  state.counters["draw_p99_ms"] = ms(Percentile(samples.drawing, 0.99));
  state.counters["present_median_ms"] = ms(Percentile(samples.presenting, 0.5));
  state.counters["present_p99_ms"] = ms(Percentile(samples.presenting, 0.99));
  // The sample vectors were reserved up front, so these are the engine's and the renderer's.
  state.counters["allocs_per_frame"] =
      samples.frames ? static_cast<double>(allocations) / static_cast<double>(samples.frames) : 0.0;
}

// The case's frames, one per iteration, with their counters; the renderer is let go after.
void MeasureFrames(benchmark::State& state, engine::Engine& engine, engine::SdlPlatform& platform,
                   engine::FrameInput& frame, Pointer& pointer) {
  Samples samples;
  samples.Reserve(static_cast<std::size_t>(state.max_iterations));
  samples.allocationsAtStart = AllocationCount();
  for (auto _ : state) RunFrame(engine, platform, frame, pointer, &samples);
  Report(state, samples);
  const engine::RenderStats& stats = platform.GetRenderer().LastStats();
  state.counters["ui_quads"] = stats.uiQuads;
  state.counters["meshes_drawn"] = stats.meshesDrawn;
  state.counters["meshes_culled"] = stats.meshesCulled;
  engine.SetRenderer(nullptr);
}

// Argument: 1 when the pointer moves every frame (over the screen, no button held).
void BM_LoginScreen(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  const auto prefs = std::filesystem::temp_directory_path() / "bikerace-render-bench-prefs";
  std::filesystem::create_directories(prefs);
  engine::PlayerPrefs::SetStorageDirectory(prefs.string());
  engine::Engine engine;
  RegisterGame();
  auto platform = OpenWindow();
  if (!platform || !engine::SceneLoader::Current().LoadScene("Boot")) {
    state.SkipWithError("no offscreen window or no boot scene");
    return;
  }
  engine.SetRenderer(platform->Renderer());
  engine::FrameInput frame;
  Pointer pointer{state.range(0) != 0};
  // The curtain opens within a second; from then on the login screen stands.
  for (int i = 0; i < 90; ++i) RunFrame(engine, *platform, frame, pointer, nullptr);
  MeasureFrames(state, engine, *platform, frame, pointer);
}
BENCHMARK(BM_LoginScreen)->ArgName("pointer_moving")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The login screen's widgets on a canvas of their own, nothing behind them: what the widgets
// cost beside the full frame above.
void BM_LoginWidgetsOnly(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  engine::Engine engine;
  RegisterGame();
  auto platform = OpenWindow();
  auto login = engine::Resources::Load<engine::ObjectTemplate>("Prefab/UI/LoginUI");
  if (!platform || !login) {
    state.SkipWithError("no offscreen window or no login screen template");
    return;
  }
  engine.SetRenderer(platform->Renderer());
  engine::GameObject* canvas = engine::GameObject::Create("Canvas");
  canvas->AddComponent<engine::UiRoot>();
  engine::GameObject* screen = engine::GameObject::Instantiate(login->Root(), glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  screen->GetTransform().SetParent(&canvas->GetTransform(), false);
  screen->SetActive(true);
  engine::FrameInput frame;
  Pointer pointer{state.range(0) != 0};
  for (int i = 0; i < 10; ++i) RunFrame(engine, *platform, frame, pointer, nullptr);
  MeasureFrames(state, engine, *platform, frame, pointer);
}
BENCHMARK(BM_LoginWidgetsOnly)->ArgName("pointer_moving")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: 1 when the pointer drags every frame (pressed once, then moved), as steering does.
void BM_TrackOf2000Meshes(benchmark::State& state) {
  engine::Log::SetLevel(engine::LogLevel::Warning);
  engine::Engine engine;
  auto platform = OpenWindow();
  if (!platform) {
    state.SkipWithError("no offscreen window");
    return;
  }
  engine.SetRenderer(platform->Renderer());
  engine::GameObject* camera = engine::GameObject::Create("Camera");
  camera->GetTransform().SetPosition({0.0f, 4.0f, -8.0f});
  camera->GetTransform().SetEulerAngles({12.0f, 0.0f, 0.0f});
  camera->AddComponent<engine::Camera>()->SetFarClipPlane(200.0f);
  // Two rows of boxes, one every two units for 2,000 units: the far plane sees about a tenth.
  auto box = std::make_shared<engine::Mesh>(engine::ProceduralMesh::Box({1.0f, 1.0f, 1.0f}));
  auto ramp = std::make_shared<engine::Mesh>(engine::ProceduralMesh::Wedge({2.0f, 0.5f, 1.5f}));
  for (int i = 0; i < 2000; ++i) {
    engine::GameObject* piece = engine::GameObject::Create("Piece");
    piece->GetTransform().SetPosition({(i % 2) ? 3.0f : -3.0f, 0.5f, static_cast<float>(i)});
    auto* renderer = piece->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(i % 5 == 0 ? ramp : box);
    renderer->SetMaterials({engine::MaterialSlot::FromColor({0.2f + 0.6f * static_cast<float>(i % 7) / 7.0f, 0.5f, 0.4f, 1.0f})});
    if (i % 10 == 0) piece->AddComponent<Sway>();
  }
  engine::FrameInput frame;
  Pointer pointer{state.range(0) != 0};
  if (pointer.moving) engine::SdlPlatform::PushMouseButton(true, 360, 900);
  for (int i = 0; i < 10; ++i) RunFrame(engine, *platform, frame, pointer, nullptr);
  MeasureFrames(state, engine, *platform, frame, pointer);
}
BENCHMARK(BM_TrackOf2000Meshes)->ArgName("pointer_dragging")->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
