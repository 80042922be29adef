// A race's physics load: 11 character bodies drive down a 300-unit track of 100 boxes with 20
// trigger bands for 3,000 fixed steps, each body moving once per step and casting one ground ray.
// The argument is the number of static colliders: the 100 track boxes, and beyond 100 scenery
// boxes standing beside the track (a race track is hundreds of static pieces), which the riders
// never touch, so the queries stay the same and only what the world keeps grows.
// Measured against the floor: the same scene in a bare Bullet world given the same sweeps,
// overlap tests and rays directly (BulletQueryBaseline), stepped alternately in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletQueryBaseline.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace {

constexpr int kRiders = 11;
constexpr int kSteps = 3000;
constexpr int kBoxes = 100;
constexpr int kBands = 20;
constexpr int kGroundLayer = 9;
constexpr int kSceneryLayer = 10;
constexpr int kRiderLayer = 12;
constexpr float kSpeed = 5.0f;  // 3,000 steps of 0.02 s cover the 300 units
constexpr float kRadius = 0.3f;
constexpr float kHeight = 1.2f;

// Drives its body as a rider does and probes the ground below it.
class BenchRider : public engine::Component {
 public:
  void FixedUpdate() override {
    const float dt = engine::Time::DeltaTime();
    m_vertical = body->IsGrounded() ? 0.0f : m_vertical - 9.81f * dt;
    body->Move(glm::vec3(0.0f, m_vertical * dt, kSpeed * dt));
    engine::RaycastHit hit;
    grounded += engine::Physics::Raycast(GetTransform().Position(), glm::vec3(0, -1, 0), 2.0f, 1 << kGroundLayer, hit);
  }
  engine::CharacterController* body = nullptr;
  long grounded = 0;

 private:
  float m_vertical = 0.0f;
};

std::vector<engine::BulletQueryBaseline::Box> Track(int staticColliders) {
  std::vector<engine::BulletQueryBaseline::Box> boxes;
  for (int i = 0; i < kBoxes; ++i) boxes.push_back({glm::vec3(0, -0.5f, 1.5f + 3.0f * i), glm::vec3(9, 1, 3), false, kGroundLayer});
  for (int i = 0; i < kBands; ++i) boxes.push_back({glm::vec3(0, 0.5f, 10.0f + 15.0f * i), glm::vec3(9, 1, 1), true, 0});
  // Scenery in four rows on each side, from 2 to 11 units off the track's edge, spread evenly.
  const int scenery = std::max(0, staticColliders - kBoxes);
  for (int i = 0; i < scenery; ++i) {
    const int row = i % 8;
    const float side = row < 4 ? -1.0f : 1.0f;
    const float x = side * (6.5f + 3.0f * static_cast<float>(row % 4));
    const float z = 300.0f * (static_cast<float>(i / 8) + 0.5f) / static_cast<float>((scenery + 7) / 8);
    boxes.push_back({glm::vec3(x, 1.0f, z), glm::vec3(1.0f, 2.0f, 0.2f), false, kSceneryLayer});
  }
  return boxes;
}

glm::vec3 StartFeet(int rider) { return glm::vec3(-4.0f + 0.8f * rider, 0.08f, 1.0f); }

void BM_RacePhysics(benchmark::State& state) {
  const int staticColliders = static_cast<int>(state.range(0));
  double engineSeconds = 0.0;
  double floorSeconds = 0.0;
  std::uint64_t engineAllocations = 0;
  engine::PhysicsQueryCounts engineQueries;
  engine::PhysicsQueryCounts floorQueries;
  long steps = 0;
  long groundHits = 0;
  for (auto _ : state) {
    engine::Engine engine;
    const auto boxes = Track(staticColliders);
    for (const auto& box : boxes) {
      engine::GameObject* object = engine::GameObject::Create(box.trigger ? "Band" : "Ground");
      object->SetLayer(box.layer);
      object->GetTransform().SetPosition(box.center);
      auto* collider = object->AddComponent<engine::BoxCollider>();
      collider->SetSize(box.size);
      collider->SetIsTrigger(box.trigger);
    }
    std::vector<BenchRider*> riders;
    std::vector<engine::BulletQueryBaseline::Capsule> capsules;
    for (int i = 0; i < kRiders; ++i) {
      engine::GameObject* object = engine::GameObject::Create("Rider");
      object->SetLayer(kRiderLayer);
      object->GetTransform().SetPosition(StartFeet(i));
      auto* body = object->AddComponent<engine::CharacterController>();
      body->SetRadius(kRadius);
      body->SetHeight(kHeight);
      body->SetCenter(glm::vec3(0, 0.5f * kHeight, 0));
      auto* rider = object->AddComponent<BenchRider>();
      rider->body = body;
      riders.push_back(rider);
      capsules.push_back({StartFeet(i), kRadius, kHeight, kRiderLayer});
    }
    engine::BulletQueryBaseline::Settings settings;
    settings.groundLayerMask = 1 << kGroundLayer;
    engine::BulletQueryBaseline floor(boxes, capsules, settings);

    engine::FrameInput frame;
    frame.deltaSeconds = engine::Time::kDefaultFixedStepSeconds;  // one fixed step per frame
    engine.RunFrame(frame);  // starts the riders; not measured
    const engine::PhysicsQueryCounts before = engine.GetPhysics().QueryCounts();
    const glm::vec3 motion(0, 0, kSpeed * engine::Time::kDefaultFixedStepSeconds);
    for (int step = 0; step < kSteps; ++step) {
      const std::uint64_t allocationsBefore = AllocationCount();
      const auto t0 = std::chrono::steady_clock::now();
      engine.RunFrame(frame);
      const auto t1 = std::chrono::steady_clock::now();
      engineAllocations += AllocationCount() - allocationsBefore;
      floor.Step(motion);
      const auto t2 = std::chrono::steady_clock::now();
      engineSeconds += std::chrono::duration<double>(t1 - t0).count();
      floorSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const engine::PhysicsQueryCounts& after = engine.GetPhysics().QueryCounts();
    engineQueries.sweeps += after.sweeps - before.sweeps;
    engineQueries.rays += after.rays - before.rays;
    engineQueries.overlapTests += after.overlapTests - before.overlapTests;
    floorQueries.sweeps += floor.QueryCounts().sweeps;
    floorQueries.rays += floor.QueryCounts().rays;
    floorQueries.overlapTests += floor.QueryCounts().overlapTests;
    steps += kSteps;
    for (BenchRider* rider : riders) groundHits += rider->grounded;
    if (riders.front()->GetTransform().Position().z < 290.0f) state.SkipWithError("the riders did not reach the end");
  }
  const double perStep = 1e6 / static_cast<double>(steps);
  state.counters["engine_us_per_step"] = engineSeconds * perStep;
  state.counters["floor_us_per_step"] = floorSeconds * perStep;
  state.counters["ratio_to_floor"] = engineSeconds / floorSeconds;
  state.counters["engine_sweeps_per_step"] = static_cast<double>(engineQueries.sweeps) / steps;
  state.counters["floor_sweeps_per_step"] = static_cast<double>(floorQueries.sweeps) / steps;
  state.counters["engine_overlaps_per_step"] = static_cast<double>(engineQueries.overlapTests) / steps;
  state.counters["floor_overlaps_per_step"] = static_cast<double>(floorQueries.overlapTests) / steps;
  state.counters["engine_rays_per_step"] = static_cast<double>(engineQueries.rays) / steps;
  state.counters["allocations_per_step"] = static_cast<double>(engineAllocations) / steps;
  state.counters["ground_hits_per_step"] = static_cast<double>(groundHits) / steps;
}
BENCHMARK(BM_RacePhysics)->ArgName("static_colliders")->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
