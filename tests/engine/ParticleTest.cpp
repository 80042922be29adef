#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::ParticleEffect;

// Particles are simulated in the frame's own phase, so a headless run (no renderer here) has
// them as a windowed one does.
class ParticleTest : public EngineTest {
 protected:
  ParticleEffect* MakeEffect(const glm::vec3& at) {
    engine::GameObject* wind = engine::GameObject::Create("Wind");
    wind->GetTransform().SetPosition(at);
    wind->GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});  // streaming along +x
    return wind->AddComponent<ParticleEffect>();
  }
};

TEST_F(ParticleTest, HeadlessParticlesAreBornAtTheRateMoveForwardAndDieAfterTheirLife) {
  ParticleEffect* effect = MakeEffect({5.0f, 1.0f, 0.0f});
  ASSERT_TRUE(effect->IsEmitting()) << "plays on awake";
  RunFrames(30);
  // 20 per second for half a second.
  EXPECT_GE(effect->Particles().size(), 9u);
  EXPECT_LE(effect->Particles().size(), 10u);
  for (const ParticleEffect::Particle& p : effect->Particles()) {
    EXPECT_GT(p.velocity.x, 0.8f * effect->Speed());
    EXPECT_NEAR(p.position.x, 5.0f + p.velocity.x * p.age, 0.05f);
    EXPECT_LT(p.age, effect->Lifetime());
  }
  effect->Stop();
  RunFrames(30);
  EXPECT_FALSE(effect->Particles().empty()) << "the last ones live on for their second";
  RunFrames(40);
  EXPECT_TRUE(effect->Particles().empty());
}

TEST_F(ParticleTest, TwoRunsOfTheSameFramesGiveTheSameParticles) {
  auto run = [&] {
    RestartEngine(engine::EngineSettings{.seed = 7});
    ParticleEffect* effect = MakeEffect({0.0f, 2.0f, 3.0f});
    RunFrames(45);
    std::vector<glm::vec3> positions;
    for (const ParticleEffect::Particle& p : effect->Particles()) positions.push_back(p.position);
    return positions;
  };
  const std::vector<glm::vec3> first = run();
  const std::vector<glm::vec3> second = run();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), second.size());
  bool spread = false;
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i], second[i]) << i;
    spread |= first[i].y != first[0].y;
  }
  EXPECT_TRUE(spread) << "the particles are spread, not all on one line";
}

TEST_F(ParticleTest, ADisabledEffectLeavesTheSystemAndStartsAFreshStreamWhenEnabled) {
  ParticleEffect* effect = MakeEffect({0.0f, 0.0f, 0.0f});
  engine::ParticleSystem& system = GetEngine().GetParticles();
  RunFrames(20);
  ASSERT_FALSE(effect->Particles().empty());
  EXPECT_EQ(system.Effects().Count(), 1u);
  effect->SetEnabled(false);
  EXPECT_EQ(system.Effects().Count(), 0u);
  EXPECT_TRUE(effect->Particles().empty());
  RunFrames(5);
  effect->SetEnabled(true);
  RunFrames(1);
  EXPECT_LE(effect->Particles().size(), 1u);
  engine::GameObject::DestroyImmediate(&effect->GetGameObject());
  EXPECT_EQ(system.Effects().Count(), 0u);
  RunFrames(1);
}

// A burst: its particles are born together at the next advance, whether or not the stream
// emits, scattered in a cone around forward; gravity bends them down; a burst asked for just
// before the effect is disabled never shows.
TEST_F(ParticleTest, ABurstIsBornAtTheNextAdvanceScatteredAroundForwardAndFalls) {
  WriteFile("Prefab/Dust.json", R"({"name": "Dust", "transform": {"position": [0, 1, 0], "rotation": [-90, 0, 0]},
    "components": [{"type": "ParticleEffect", "m_playOnAwake": false, "m_lifetime": 2, "m_speed": 4,
                    "m_spread": 1, "m_gravity": 10, "m_burstCount": 25}]})");
  auto dust = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Dust");
  ASSERT_TRUE(dust);
  ParticleEffect* effect = engine::GameObject::Instantiate(dust->Root())->GetComponent<ParticleEffect>();
  ASSERT_TRUE(effect);
  ASSERT_FALSE(effect->IsEmitting());
  effect->Burst();
  EXPECT_TRUE(effect->Particles().empty()) << "nothing is born until the particles advance";
  RunFrames(1);
  ASSERT_EQ(effect->Particles().size(), 25u);
  bool scattered = false;
  for (const ParticleEffect::Particle& p : effect->Particles()) {
    // Forward is up here: every particle rises at first, none faster than the speed.
    EXPECT_GT(p.velocity.y, 0.0f);
    EXPECT_LE(glm::length(p.velocity), effect->Speed() + 1e-4f);
    scattered |= std::abs(p.velocity.x) > 0.5f;
  }
  EXPECT_TRUE(scattered) << "a spread of 1 scatters the burst sideways";
  RunFrames(60);
  ASSERT_EQ(effect->Particles().size(), 25u) << "one burst, no stream";
  for (const ParticleEffect::Particle& p : effect->Particles()) EXPECT_LT(p.velocity.y, 0.0f) << "gravity turned it down";

  effect->Burst();
  effect->SetEnabled(false);
  effect->SetEnabled(true);
  RunFrames(1);
  EXPECT_TRUE(effect->Particles().empty());
}

// Riders in a pack burst the same box again and again before its dust settles: the effect keeps
// to the room it took when enabled, the newest burst whole and the oldest particles making way,
// so a running effect never allocates.
TEST_F(ParticleTest, BurstsBeyondTheEffectsRoomReplaceTheOldestParticlesWithoutAllocating) {
  WriteFile("Prefab/Bits.json", R"({"name": "Bits", "components": [{"type": "ParticleEffect",
    "m_playOnAwake": false, "m_lifetime": 2, "m_burstCount": 25}]})");
  auto bits = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Bits");
  ASSERT_TRUE(bits);
  ParticleEffect* effect = engine::GameObject::Instantiate(bits->Root())->GetComponent<ParticleEffect>();
  ASSERT_TRUE(effect);
  const std::size_t room = effect->Capacity();
  ASSERT_GE(room, 25u);
  ASSERT_LT(room, 10u * 25u) << "the case needs more bursts than the room holds";
  const ParticleEffect::Particle* storage = effect->Particles().data();
  for (int burst = 0; burst < 10; ++burst) {
    effect->Burst();
    RunFrames(1);
    ASSERT_LE(effect->Particles().size(), room);
  }
  EXPECT_EQ(effect->Particles().size(), room);
  EXPECT_EQ(effect->Particles().data(), storage) << "the particles stayed where they were reserved";
  float youngest = 1e9f, oldest = 0.0f;
  for (const ParticleEffect::Particle& p : effect->Particles()) {
    youngest = std::min(youngest, p.age);
    oldest = std::max(oldest, p.age);
  }
  const auto newest = std::count_if(effect->Particles().begin(), effect->Particles().end(),
                                    [&](const ParticleEffect::Particle& p) { return p.age == youngest; });
  EXPECT_EQ(newest, 25) << "the last burst is whole";
  const float frame = 1.0f / 60.0f;
  EXPECT_LT(oldest, 9.5f * frame) << "the first burst made way";
}

}  // namespace
