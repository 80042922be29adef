// A pack of riders on the shipped rider template racing down a long road in real physics: the
// player and 5, 10 or 49 computer riders, side by side within reach of each other, so every frame
// runs contacts, crashes and attack passes. Reports microseconds per frame (one 0.02 s physics
// step and the riders' per-frame pass) and heap allocations per frame once the pack is under way.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/Engine.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "game/GameRegistration.h"
#include "race/LayerName.h"
#include "riders/BaseMount.h"
#include "riders/NpcDefault.h"
#include "riders/PlayerDefault.h"

namespace {

constexpr float kStep = 0.02f;

struct RiderPack {
  explicit RiderPack(int computerRiders) {
    RegisterGame();
    engine::GameObject* road = engine::GameObject::Create("Road");
    road->SetLayer(static_cast<int>(LayerName::Ground));
    road->GetTransform().SetPosition(glm::vec3(0.0f, -0.5f, 2500.0f));
    road->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(60.0f, 1.0f, 5200.0f));
    auto bike = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Role/Role02");
    if (!bike) return;
    auto clone = [&](int index) {
      // Lanes 0.9 apart, rows 1.2 apart: every rider has neighbours within reach.
      const glm::vec3 feet(-4.5f + 0.9f * static_cast<float>(index % 11), 0.05f, 1.2f * static_cast<float>(index / 11));
      engine::GameObject* object = engine::GameObject::Instantiate(bike->Root(), feet, glm::quat(1, 0, 0, 0));
      return object;
    };
    engine::GameObject* playerObject = clone(0);
    player = playerObject->GetComponent<PlayerDefault>();
    player->SetEnabled(true);
    player->m_mount = playerObject->GetComponent<BaseMount>();
    player->OnInit();
    for (int i = 1; i <= computerRiders; ++i) {
      engine::GameObject* object = clone(i);
      NpcDefault* npc = object->GetComponent<NpcDefault>();
      npc->SetEnabled(true);
      npc->m_mount = object->GetComponent<BaseMount>();
      npc->OnInit();
      npcs.push_back(npc);
    }
    for (int i = 0; i < 10; ++i) Frame();
    player->OnStartGame();
    for (std::size_t i = 0; i < npcs.size(); ++i) {
      npcs[i]->m_fixedSpeedData = FixedSpeedData{true, -1.0f + 0.2f * static_cast<float>(i % 10)};
      npcs[i]->OnStartGame();
    }
  }

  void Frame() {
    engine::FrameInput input;
    input.deltaSeconds = kStep;
    engine.RunFrame(input);
    player->OnUpdate(kStep, kStep);
    for (NpcDefault* npc : npcs) npc->OnUpdate(kStep, kStep);
  }

  engine::Engine engine{engine::EngineSettings{.seed = 1}};
  PlayerDefault* player = nullptr;
  std::vector<NpcDefault*> npcs;
};

void BM_RiderPackFrame(benchmark::State& state) {
  RiderPack pack(static_cast<int>(state.range(0)));
  if (!pack.player) return state.SkipWithError("Prefab/Role/Role02 did not load");
  for (int i = 0; i < 100; ++i) pack.Frame();  // under way: speeds up, contacts made
  const std::uint64_t allocationsBefore = AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    pack.Frame();
    ++frames;
  }
  const std::uint64_t allocations = AllocationCount() - allocationsBefore;
  state.counters["riders"] = static_cast<double>(state.range(0) + 1);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

// At most ~4000 frames: 80 s of racing stays on the road.
BENCHMARK(BM_RiderPackFrame)->Arg(5)->Arg(10)->Arg(49)->Iterations(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
