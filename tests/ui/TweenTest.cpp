/*
 * Checks how tweens advance, stop, repeat and pose their object when real engine frames drive
 * them. The fixture owns an engine and one scale tween from 0 to 2 over a second; a test
 * configures it, runs frames of fixed length, and compares the factor after each frame with the
 * expected run. Quarter-second steps are exact in binary, so most comparisons can use plain
 * equality.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Delegate.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"

namespace {

using engine::Tweener;

class TweenTest : public ::testing::Test {
 protected:
  // Members initialise in the order they are declared below, so the engine exists before the
  // object is created, and the object before the tween is added to it. The new tween is already
  // enabled: several tests run frames without calling PlayForward.
  TweenTest() : m_object(engine::GameObject::Create("Text")), m_tween(m_object->AddComponent<engine::TweenScale>()) {
    m_tween->SetFrom({0, 0, 0});
    m_tween->SetTo({2, 2, 2});
    m_tween->SetDuration(1.0f);
    m_tween->OnFinished().AddListener(engine::Delegate<void()>::FromCallable([this] { ++m_finished; }));
  }

  // Runs frames of a quarter second and returns the factor after each.
  std::vector<float> Frames(int count, float seconds = 0.25f) {
    std::vector<float> factors;
    for (int i = 0; i < count; ++i) {
      engine::FrameInput input;
      input.deltaSeconds = seconds;
      m_engine.RunFrame(input);
      factors.push_back(m_tween->TweenFactor());
    }
    return factors;
  }
  float ScaleX() const { return m_object->GetTransform().LocalScale().x; }

  engine::Engine m_engine;
  engine::GameObject* m_object;
  engine::TweenScale* m_tween;
  int m_finished = 0;
};

TEST_F(TweenTest, PlaysAfterItsDelayThenStopsAtTheEndOnce) {
  m_tween->SetDelay(0.5f);
  m_tween->ResetToBeginning();
  m_tween->PlayForward();
  EXPECT_EQ(ScaleX(), 0.0f);
  // 0.25 s and 0.5 s are still the delay; then a quarter of the way per frame.
  EXPECT_EQ(Frames(6), (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(ScaleX(), 2.0f);
  EXPECT_FALSE(m_tween->IsEnabled());
  EXPECT_EQ(m_finished, 1);
  Frames(2);
  EXPECT_EQ(m_finished, 1);
}

TEST_F(TweenTest, ADelayEndingMidFrameMovesOnlyByTheRestOfThatFrame) {
  m_tween->SetDelay(0.1f);
  m_tween->ResetToBeginning();
  const std::vector<float> factors = Frames(2);
  // The 0.1 s of delay come off the 0.25 s frame, leaving 0.15. As 0.1 has no exact binary form,
  // these need a tolerance.
  EXPECT_NEAR(factors[0], 0.15f, 1e-5f);
  EXPECT_NEAR(factors[1], 0.40f, 1e-5f);
}

TEST_F(TweenTest, RewindingPosesTheStartAndPlaysAgainWithTheDelay) {
  // Four frames reach the end and the fifth changes nothing, so the tween has finished and
  // switched itself off before it is rewound.
  Frames(5);
  ASSERT_FALSE(m_tween->IsEnabled());
  m_tween->SetDelay(0.25f);
  m_tween->ResetToBeginning();
  EXPECT_EQ(m_tween->TweenFactor(), 0.0f);
  EXPECT_EQ(ScaleX(), 0.0f);
  m_tween->PlayForward();
  EXPECT_EQ(Frames(3), (std::vector<float>{0, 0.25f, 0.5f}));
  EXPECT_NEAR(ScaleX(), 1.0f, 1e-6f);
  // Still one, since the second play is only halfway.
  EXPECT_EQ(m_finished, 1);
}

TEST_F(TweenTest, DisablingFreezesPoseAndFactorUntilEnabledAgain) {
  Frames(2);
  m_tween->SetEnabled(false);
  EXPECT_EQ(Frames(3), (std::vector<float>{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(ScaleX(), 1.0f);
  m_tween->SetEnabled(true);
  // Time spent disabled is not caught up: the factor goes on from 0.5.
  EXPECT_EQ(Frames(1), (std::vector<float>{0.75f}));
}

TEST_F(TweenTest, PosingAtAFactorSetsTheFactorAndTheEasedPose) {
  m_tween->SetMethod(Tweener::Method::EaseInOut);
  m_tween->Sample(0.25f, false);
  EXPECT_EQ(m_tween->TweenFactor(), 0.25f);
  // The factor stays linear and just the pose is eased: 3 * 0.25² - 2 * 0.25³ = 0.15625, applied
  // to the end scale of 2.
  EXPECT_NEAR(ScaleX(), 2.0f * 0.15625f, 1e-6f);
  // The match screen's player plate: posed at the end, then stopped.
  m_tween->Sample(1.0f, true);
  m_tween->SetEnabled(false);
  Frames(3);
  EXPECT_EQ(ScaleX(), 2.0f);
  // A factor beyond the end is clamped to 1.
  m_tween->Sample(7.0f, false);
  EXPECT_EQ(m_tween->TweenFactor(), 1.0f);
}

TEST_F(TweenTest, RunsOnUnscaledTimeUnlessToldOtherwise) {
  engine::Time::SetTimeScale(0.0f);
  EXPECT_EQ(Frames(2), (std::vector<float>{0.25f, 0.5f}));
  m_tween->SetIgnoreTimeScale(false);
  // Scaled time is 0.25 * 0 = 0 per frame, so the factor holds at 0.5.
  EXPECT_EQ(Frames(2), (std::vector<float>{0.5f, 0.5f}));
}

TEST_F(TweenTest, LoopAndPingPongKeepGoingPastTheEnd) {
  struct Case {
    Tweener::Style style;
    std::vector<float> factors;
  };
  // Both styles show the end itself for one frame. The next step would be 1.25, which a loop wraps
  // to 0.25 and a ping-pong folds back to 0.75.
  const Case cases[] = {
      {Tweener::Style::Loop, {0.25f, 0.5f, 0.75f, 1, 0.25f, 0.5f}},
      {Tweener::Style::PingPong, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f}},
  };
  for (const Case& c : cases) {
    m_tween->SetStyle(c.style);
    m_tween->SetEnabled(false);
    m_tween->ResetToBeginning();
    m_tween->PlayForward();
    EXPECT_EQ(Frames(6), c.factors) << static_cast<int>(c.style);
    EXPECT_TRUE(m_tween->IsEnabled());
  }
  // Reversed ping-pong turns at the start.
  m_tween->PlayReverse();
  EXPECT_EQ(Frames(3), (std::vector<float>{0.25f, 0.0f, 0.25f}));
}

// Starts a tween from its own Update, as a screen's tick does.
class TweenStarter final : public engine::Component {
 public:
  void Update() override {
    // The flag makes this a single start; without it every frame would rewind the target, and its
    // factor could not leave 0.
    if (!target || started) return;
    started = true;
    target->ResetToBeginning();
    target->PlayForward();
  }
  engine::TweenScale* target = nullptr;
  bool started = false;
};

TEST_F(TweenTest, ATweenStartedInAFrameFirstMovesInTheNextWhateverTheUpdateOrder) {
  // Both tweens are switched off first, as otherwise they would play without their starters.
  m_tween->SetEnabled(false);
  // One starter updates before the tween it starts, the other after its tween.
  auto* early = engine::GameObject::Create("Early")->AddComponent<TweenStarter>();
  engine::GameObject* second = engine::GameObject::Create("Second");
  auto* secondTween = second->AddComponent<engine::TweenScale>();
  secondTween->SetTo({1, 1, 1});
  secondTween->SetEnabled(false);
  auto* late = engine::GameObject::Create("Late")->AddComponent<TweenStarter>();
  early->target = secondTween;
  late->target = m_tween;

  Frames(1);
  // A tween that moved in the frame it was started in would already show 0.25 here for the starter
  // that runs first.
  EXPECT_EQ(secondTween->TweenFactor(), 0.0f);
  EXPECT_EQ(m_tween->TweenFactor(), 0.0f);
  Frames(1);
  EXPECT_EQ(secondTween->TweenFactor(), 0.25f);
  EXPECT_EQ(m_tween->TweenFactor(), 0.25f);
}

TEST_F(TweenTest, APositionTweenMovesTheLocalPosition) {
  auto* move = engine::GameObject::Create("Plate")->AddComponent<engine::TweenPosition>();
  move->SetFrom({-720, 0, 0});
  move->SetTo({0, 0, 0});
  move->SetDuration(0.5f);
  move->ResetToBeginning();
  EXPECT_EQ(move->GetTransform().LocalPosition(), glm::vec3(-720, 0, 0));
  Frames(1);
  // One frame is half of the 0.5 s duration, hence half of the 720 units.
  EXPECT_EQ(move->GetTransform().LocalPosition(), glm::vec3(-360, 0, 0));
  Frames(1);
  EXPECT_EQ(move->GetTransform().LocalPosition(), glm::vec3(0, 0, 0));
  EXPECT_FALSE(move->IsEnabled());
}

}  // namespace
