#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
