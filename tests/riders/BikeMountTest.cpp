/*
 * Runs the shipped rider template in a real engine and checks how its bike moves, animates, shows
 * its place, turns into a ragdoll and changes skins. The fixture registers the game, lays a floor
 * and instantiates the bike; RunFrames then advances the engine by frames of a chosen length.
 * Movement tests add a driver component that calls the mount in each fixed step, while the others
 * call the mount directly and run frames only where animation or physics needs time. Two plain
 * tests cover ordinals and the animator controller without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/app/Engine.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/log/LogRecorder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/FrameInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/GameRegistration.h"
#include "riders/BikeMount.h"

namespace {

// Drives its bike forward at a fixed speed in every fixed step, as the riders do.
class ForwardDriver : public engine::Component {
 public:
  float speed = 10.0f;
  int extraMovesPerStep = 0;
  void FixedUpdate() override {
    auto* mount = GetComponent<BikeMount>();
    // With a step of 0.02 s and the default speed this is 0.2 forward and 0.01 down. The downward
    // part keeps the bike pressed to the floor while it rides.
    const glm::vec3 motion(0.0f, -0.5f * engine::Time::DeltaTime(), speed * engine::Time::DeltaTime());
    mount->Move(motion);
    // Each extra call falls in the same tick as the first, which is the case the mount must
    // refuse.
    for (int i = 0; i < extraMovesPerStep; ++i) mount->Move(motion);
  }
};

class BikeMountTest : public ::testing::Test {
 protected:
  // The floor box is 1 high and centred at y = -0.5, so its top lies at 0, just under the bike's
  // start at 0.05; along z it spans -50 to 350. If the template does not load, m_mount stays null,
  // which is why tests assert it before use.
  BikeMountTest() {
    RegisterGame();
    auto floor = engine::GameObject::Create("Floor");
    auto* box = floor->AddComponent<engine::BoxCollider>();
    box->SetSize(glm::vec3(40.0f, 1.0f, 400.0f));
    floor->GetTransform().SetPosition(glm::vec3(0.0f, -0.5f, 150.0f));
    auto rider = engine::Resources::Load<engine::ObjectTemplate>("Prefab/Role/Role02");
    EXPECT_TRUE(rider) << "the shipped rider template loads";
    if (rider) m_bike = engine::GameObject::Instantiate(rider->Root(), glm::vec3(0, 0.05f, 0), glm::quat(1, 0, 0, 0));
    m_mount = m_bike ? m_bike->GetComponent<BikeMount>() : nullptr;
  }

  void RunFrames(int count, float seconds) {
    engine::FrameInput frame;
    frame.deltaSeconds = seconds;
    for (int i = 0; i < count; ++i) m_engine.RunFrame(frame);
  }

  // Declared first, so the engine exists before the constructor body creates any object. The two
  // pointers below are plain and delete nothing.
  engine::Engine m_engine;
  engine::GameObject* m_bike = nullptr;
  BikeMount* m_mount = nullptr;
};

TEST_F(BikeMountTest, EveryFixedStepMovesTheBikeEvenWhenAFrameHoldsTwo) {
  ASSERT_TRUE(m_mount);
  m_bike->AddComponent<ForwardDriver>();
  engine::LogRecorder log;
  // 30 frames per second: every frame holds two fixed steps of 0.02 s... give or take the accumulator.
  RunFrames(30, 1.0f / 30.0f);
  // The expected distance comes from the fixed time actually simulated, because the last frame may
  // leave part of a step waiting. The check for more than 0.98 s is needed as well: with no steps
  // at all, both distances would be 0 and agree.
  const double simulated = engine::Time::FixedTime();
  const float travelled = m_bike->GetTransform().Position().z;
  EXPECT_NEAR(travelled, 10.0f * simulated, 0.05f) << "no fixed step's move was lost";
  EXPECT_GT(simulated, 0.98);
  // A refused move logs a warning, so an empty list means that every step's move was accepted.
  EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
  EXPECT_TRUE(m_mount->IsGrounded());
  EXPECT_NEAR(m_mount->Velocity().z, 10.0f, 0.1f);
}

TEST_F(BikeMountTest, ASecondMoveInTheSameTickIsRefusedWithTheTickNumber) {
  ASSERT_TRUE(m_mount);
  auto* driver = m_bike->AddComponent<ForwardDriver>();
  driver->extraMovesPerStep = 1;
  engine::LogRecorder log;
  RunFrames(1, 0.02f);  // one fixed step: tick 1; the frame's update is tick 2
  const auto warnings = log.Texts(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "lastFrameCount == Time.frameCount(1)");
  // One move of 10 units per second over 0.02 s is 0.2; had the second counted too, the bike would
  // stand near 0.4.
  EXPECT_NEAR(m_bike->GetTransform().Position().z, 10.0f * 0.02f, 1e-3f) << "only the first move counted";
}

TEST_F(BikeMountTest, SetTriggerLeavesOnlyTheNewTriggerPending) {
  ASSERT_TRUE(m_mount);
  auto* animator = m_mount->GetAnimator();
  ASSERT_TRUE(animator);
  m_mount->SetTrigger(BaseMount::AnimState::Run);
  // No frame runs between the two calls, so the animator cannot have used up Run; only SetTrigger
  // itself can have cleared it.
  m_mount->SetTrigger(BaseMount::AnimState::Up);
  EXPECT_TRUE(animator->IsTriggerSet("Up"));
  EXPECT_FALSE(animator->IsTriggerSet("Run"));
  m_mount->ResetTrigger("Up");
  EXPECT_FALSE(animator->IsTriggerSet("Up"));
}

TEST_F(BikeMountTest, TheAnimatorSetsOffFromIdleAndRidesAfterUp) {
  ASSERT_TRUE(m_mount);
  RunFrames(1, 0.02f);
  EXPECT_TRUE(m_mount->IsPlayingByName("Idle"));
  m_mount->SetTrigger(BaseMount::AnimState::Up);
  RunFrames(8, 0.02f);  // past the 0.1 s cross-fade
  EXPECT_TRUE(m_mount->IsPlayingByName("Up"));
  // Another 0.8 s without a new trigger, so the change to Run comes from the animator alone.
  RunFrames(40, 0.02f);  // "Up" is a one-shot that returns to riding
  EXPECT_TRUE(m_mount->IsPlayingByName("Run"));
  // Play takes effect at once: Rest is reported without a frame in between.
  m_mount->Play(BaseMount::AnimState::Rest);
  EXPECT_TRUE(m_mount->IsPlayingByName("Rest"));
}

TEST(BikeMountOrdinal, ShowsEnglishOrdinals) {
  // The last digit alone does not decide: 11, 12, 13, 111 and 112 take "th", while 21, 22, 23 and
  // 101 follow their last digit again.
  const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                               {10, "10th"}, {11, "11th"}, {12, "12th"}, {13, "13th"},
                                               {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"},
                                               {111, "111th"}, {112, "112th"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(BikeMount::Ordinal(number), text) << number;
}

TEST_F(BikeMountTest, SetRankingWritesThePlaceLabel) {
  ASSERT_TRUE(m_mount);
  m_mount->SetRanking(2);
  EXPECT_EQ(m_mount->GetRankingLabel()->GetText(), "2nd");
}

TEST_F(BikeMountTest, RagdollAndBackSwitchBodiesCollidersAnimatorAndBody) {
  ASSERT_TRUE(m_mount);
  RunFrames(1, 0.02f);
  // Collected once, so the same parts are checked after both switches. The lists must not be
  // empty, or the loops below would pass without checking anything.
  auto bodies = m_mount->GetModel()->GetComponentsInChildren<engine::Rigidbody>();
  auto colliders = m_mount->GetModel()->GetComponentsInChildren<engine::Collider>();
  ASSERT_FALSE(bodies.empty());
  ASSERT_FALSE(colliders.empty());

  m_bike->GetTransform().SetPosition(glm::vec3(0.0f, 3.0f, 0.0f));  // in the air, so the parts must fall
  RunFrames(1, 0.02f);
  m_mount->ToRogdll();
  EXPECT_FALSE(m_mount->GetController()->IsEnabled());
  EXPECT_FALSE(m_mount->GetAnimator()->IsEnabled());
  for (auto* body : bodies) EXPECT_FALSE(body->IsKinematic());
  for (auto* collider : colliders) EXPECT_TRUE(collider->IsEnabled());
  // Taken after the switch and before any further frame, so the drop measured over the next 0.2 s
  // belongs to the ragdoll alone.
  const float before = m_mount->GetModel()->Find("Frame")->GetTransform().Position().y;
  RunFrames(10, 0.02f);
  const auto* dust = m_bike->GetTransform().Find("CrashDust")->GetGameObject().GetComponent<engine::ParticleEffect>();
  ASSERT_NE(dust, nullptr);
  EXPECT_FALSE(dust->Particles().empty()) << "the crash throws up dust";
  EXPECT_LT(m_mount->GetModel()->Find("Frame")->GetTransform().Position().y, before) << "the ragdoll falls";

  // The way back must undo all four changes: controller and animator on, bodies kinematic, part
  // colliders off.
  m_mount->ToDefault();
  EXPECT_TRUE(m_mount->GetController()->IsEnabled());
  EXPECT_TRUE(m_mount->GetAnimator()->IsEnabled());
  for (auto* body : bodies) EXPECT_TRUE(body->IsKinematic());
  for (auto* collider : colliders) EXPECT_FALSE(collider->IsEnabled());
}

TEST_F(BikeMountTest, SkinsReplaceWholeMaterialListsAndComputerSkinsAreNeverThePlayers) {
  ASSERT_TRUE(m_mount);
  MountSkin& skin = m_mount->GetMountSkin();
  ASSERT_GE(skin.Skins().size(), 12u) << "one skin for the player and each of up to eleven computer riders";
  // Starts from a skin other than the player's, so that ToPlayerSkin has something to change.
  skin.ToIndex(3);
  auto* frame = skin.Renderers()[0].Get();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetMaterials(), skin.Skins()[3].m_renderers[0].m_materials);
  skin.ToPlayerSkin();
  EXPECT_EQ(frame->GetMaterials(), skin.Skins()[0].m_renderers[0].m_materials);

  // The set needs an order for colours, so they are compared by r, then g, then b; two that differ
  // only in alpha count as one.
  std::set<engine::Color, bool (*)(const engine::Color&, const engine::Color&)> seen(
      [](const engine::Color& a, const engine::Color& b) { return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b); });
  for (int i = 0; i < 200; ++i) {
    skin.ToNpcRandomIndex();
    // Skin 0 is the player's, so no draw may ever land on it.
    EXPECT_NE(frame->GetMaterials(), skin.Skins()[0].m_renderers[0].m_materials);
    seen.insert(frame->GetColor());
  }
  EXPECT_GT(seen.size(), 5u) << "the draw spreads over the computer skins";

  engine::LogRecorder log;
  // An index outside the list must log exactly one error that names it.
  skin.ToIndex(99);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), std::vector<std::string>{"MountSkin.ToIndex: no skin 99"});
}

TEST(BikeAnimatorController, HasEveryMountStateAsStateAndTrigger) {
  engine::Engine engine;
  auto controller = engine::Resources::Load<engine::AnimatorController>("Animators/Bike");
  ASSERT_TRUE(controller);
  // Each name is looked up twice because a mount state is reached both by playing the state and by
  // setting the trigger of the same name.
  for (const char* name : {"Idle", "Up", "Run", "Rest", "Down", "Speedup", "Departures", "Landing", "LeftAttack",
                           "RightAttack", "LeftHit", "RightHit"}) {
    EXPECT_GE(controller->FindState(name), 0) << name;
    EXPECT_GE(controller->FindParameter(name), 0) << name;
  }
}

}  // namespace
