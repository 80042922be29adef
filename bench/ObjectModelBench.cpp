// The object model's hot paths: cloning a 50-object template, and frames over 10,000 objects
// with Update hooks. Allocations are counted by a global operator new so a per-frame
// allocation shows up as a regression.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/Engine.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/Resources.h"
#include "engine/core/Ref.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

namespace {

using engine::GameObject;

// A part of a bike: designer fields, a reference to a sibling part and to the root.
class BenchPart : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override {
    v("m_mass", m_mass);
    v("m_label", m_label);
    v("m_offset", m_offset);
    v("m_next", m_next);
    v("m_root", m_root);
  }
  float m_mass = 1.0f;
  std::string m_label;
  glm::vec3 m_offset{0.0f};
  engine::Ref<BenchPart> m_next;
  engine::Ref<GameObject> m_root;
};

// Per-frame work as small as it gets, so the engine's own cost per hook is what is measured.
class BenchTicker : public engine::Component {
 public:
  void Update() override { m_ticks += 1; }
  std::int64_t m_ticks = 0;
};

// Per-frame work that touches the transform, as moving game objects do.
class BenchMover : public engine::Component {
 public:
  void Update() override {
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() + glm::vec3(0.0f, 0.0f, engine::Time::DeltaTime()));
  }
};

// 50 objects: a root, 7 groups of 7 parts, every part with a BenchPart pointing at the next.
std::string BikeTemplateJson() {
  std::string json = R"({"name": "Bike", "components": [{"type": "BenchTicker"}], "children": [)";
  for (int group = 0; group < 7; ++group) {
    if (group) json += ",";
    const std::string groupName = "Group" + std::to_string(group);
    json += R"({"name": ")" + groupName + R"(", "transform": {"position": [0, 1, )" + std::to_string(group) +
            R"(]}, "children": [)";
    for (int part = 0; part < 6; ++part) {
      if (part) json += ",";
      const std::string next = "Bike/" + groupName + "/Part" + std::to_string((part + 1) % 6);
      json += R"({"name": "Part)" + std::to_string(part) + R"(", "components": [{"type": "BenchPart", "m_mass": 2.5, )" +
              R"("m_label": "a part with a longer label", "m_offset": [1, 2, 3], "m_next": ")" + next +
              R"(", "m_root": "Bike"}]})";
    }
    json += "]}";
  }
  json += "]}";
  return json;
}

// An engine whose resources are a temporary folder holding the bike template.
class BenchWorld {
 public:
  BenchWorld() {
    engine::ComponentRegistry::Register<BenchPart>("BenchPart");
    engine::ComponentRegistry::Register<BenchTicker>("BenchTicker");
    m_root = std::filesystem::temp_directory_path() / ("bikerace-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_root / "Prefab");
    std::ofstream(m_root / "Prefab" / "Bike.json") << BikeTemplateJson();
    engine::ResourceRoots::Set({m_root});
    m_engine = std::make_unique<engine::Engine>();
  }
  ~BenchWorld() {
    m_engine.reset();
    engine::ResourceRoots::ResetToDefaults();
    std::filesystem::remove_all(m_root);
  }
  void RunFrame() {
    engine::FrameInput frame;
    frame.deltaSeconds = 1.0f / 60.0f;
    m_engine->RunFrame(frame);
  }

 private:
  std::filesystem::path m_root;
  std::unique_ptr<engine::Engine> m_engine;
};

int CountObjects(const GameObject& root) {
  int n = 0;
  root.ForEachInTree([&](GameObject&) { ++n; });
  return n;
}

void BM_CloneTemplate(benchmark::State& state) {
  BenchWorld world;
  auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Bike");
  if (!bike || CountObjects(bike->Root()) != 50) {
    state.SkipWithError("the bike template did not load with 50 objects");
    return;
  }
  std::vector<GameObject*> clones;
  clones.reserve(500);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = AllocationCount();
    clones.push_back(GameObject::Instantiate(bike->Root(), glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0)));
    allocations += AllocationCount() - before;
    if (clones.size() == 500) {
      // Keep memory bounded; destruction has its own benchmark below.
      state.PauseTiming();
      for (GameObject* clone : clones) GameObject::DestroyImmediate(clone);
      clones.clear();
      state.ResumeTiming();
    }
  }
  state.counters["objects/clone"] = 50;
  state.counters["allocs/clone"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["per object"] = benchmark::Counter(static_cast<double>(state.iterations()) * 50,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CloneTemplate)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_DestroyClones(benchmark::State& state) {
  BenchWorld world;
  auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Bike");
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<GameObject*> clones;
    for (int i = 0; i < count; ++i) clones.push_back(GameObject::Instantiate(bike->Root()));
    world.RunFrame();
    state.ResumeTiming();
    // In creation order, as a scene unload or a race reset goes.
    for (GameObject* clone : clones) GameObject::DestroyImmediate(clone);
  }
  state.counters["per clone"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyClones)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

template <class Hook>
void BM_Frames(benchmark::State& state) {
  constexpr int kObjects = 10000;
  BenchWorld world;
  for (int i = 0; i < kObjects; ++i) GameObject::Create("Object" + std::to_string(i))->AddComponent<Hook>();
  world.RunFrame();  // Start for all
  const std::uint64_t before = AllocationCount();
  for (auto _ : state) world.RunFrame();
  const std::uint64_t allocations = AllocationCount() - before;
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["per object per frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_Frames, BenchTicker)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Frames, BenchMover)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
