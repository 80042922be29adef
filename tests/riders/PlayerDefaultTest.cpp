#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/log/LogRecorder.h"
#include "engine/render/TextLabel3D.h"
#include "race/GameController.h"
#include "riders/BikeMount.h"
#include "riders/NpcDefault.h"
#include "riders/PlayerDefault.h"
#include "tests/riders/RiderTestSupport.h"

namespace {

using ::testing::ElementsAre;

// The player on the shipped bike and road, racing once the test says so.
class PlayerDefaultTest : public RiderTest {
 protected:
  PlayerDefaultTest() { player = MakeRider<PlayerDefault>("player", glm::vec3(0.0f, 0.05f, 1.0f)); }

  // Settles the bike onto the road, then starts the race and the rider.
  void Start() {
    for (int i = 0; i < 10; ++i) {
      RunFrame(kStep);
      player->OnUpdate(kStep, kStep);
    }
    controller->OnStartGame();
    player->OnStartGame();
  }
  // Racing steps, each followed by the roster's per-frame call.
  void Ride(int steps) {
    for (int i = 0; i < steps; ++i) {
      RunFrame(kStep);
      player->OnUpdate(kStep, kStep);
    }
  }
  float Z() const { return player->GetTransform().Position().z; }
  float X() const { return player->GetTransform().Position().x; }

  static SpeedData Effect(float time, float speed, glm::vec3 direction, bool curve = true) {
    SpeedData data;
    data.m_time = time;
    data.m_speed = speed;
    if (curve) data.m_curve = engine::AnimationCurve::Constant(0.0f, 1.0f, 1.0f);
    data.m_Direction = direction;
    return data;
  }

  PlayerDefault* player = nullptr;
};

TEST_F(PlayerDefaultTest, SetUpMakesTheMainPlayerWithAHiddenPlaceLabel) {
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(PlayerDefault::GetMainPlayer(), player);
  auto* bike = static_cast<BikeMount*>(player->m_mount.Get());
  EXPECT_FALSE(bike->GetRankingLabel()->GetGameObject().ActiveSelf());
  EXPECT_EQ(player->m_state, PlayerState::Idle);
  engine::GameObject::Destroy(&player->GetGameObject());
  RunFrame(kStep);
  EXPECT_EQ(PlayerDefault::GetMainPlayer(), nullptr) << "the main player reads null once it is gone";
}

TEST_F(PlayerDefaultTest, PedalSpeedReachesTheTopInFiftyStepsAndStaysThere) {
  ASSERT_NE(player, nullptr);
  Start();
  const float startZ = Z();
  int reachedAt = -1;
  for (int step = 1; step <= 60; ++step) {
    Ride(1);
    EXPECT_LE(player->PedalSpeed(), player->m_maxSpeed);
    if (reachedAt < 0 && player->PedalSpeed() >= player->m_maxSpeed) reachedAt = step;
    if (step == 1) {
      EXPECT_NEAR(player->PedalSpeed(), 0.12f, 1e-5f);
    }
  }
  // 50 steps of +0.12 reach 6 only within float rounding: at step 50 or 51.
  EXPECT_GE(reachedAt, 50);
  EXPECT_LE(reachedAt, 51);
  EXPECT_FLOAT_EQ(player->PedalSpeed(), 6.0f);
  EXPECT_FLOAT_EQ(player->Velocity().z, 6.0f);
  // About 3 units while speeding up, then 6 per second for the last 10 steps.
  EXPECT_NEAR(Z() - startZ, 3.06f + 10 * 0.12f, 0.1f);
  EXPECT_NEAR(player->GetTransform().Position().y, 0.08f, 0.03f) << "rides on the road";
}

TEST_F(PlayerDefaultTest, SpeedEffectsAddTheirForwardPartAndBrakesNeverRollBackward) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(55);
  struct Case {
    const char* name;
    SpeedData effect;
    float forward;  // the step's forward velocity while the effect runs
  };
  const Case cases[] = {
      {"a boost adds its speed", Effect(1.0f, 2.0f, {0, 0, 1}), 8.0f},
      {"a brake stronger than the pedal speed stops the rider", Effect(1.0f, -10.0f, {0, 0, 1}), 0.0f},
      {"an effect without a curve adds nothing", Effect(1.0f, 10.0f, {0, 0, 1}, false), 6.0f},
      {"an effect of no length adds nothing", Effect(0.0f, 10.0f, {0, 0, 1}), 6.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->RangeSpeed(c.effect);
    const float before = Z();
    Ride(5);
    EXPECT_NEAR(player->MoveDirection().z, c.forward, 1e-4f);
    EXPECT_GE(Z(), before) << "never backward";
    EXPECT_NEAR(Z() - before, 5 * kStep * c.forward, 0.02f);
    player->RangeSpeed(Effect(0.0f, 0.0f, {0, 0, 1}));  // ends the effect
    Ride(1);
  }
  // An effect of no length keeps its clock at 0.
  player->RangeSpeed(Effect(0.0f, 10.0f, {0, 0, 1}));
  Ride(3);
  EXPECT_EQ(player->AdditiveSpeedData().m_CurrentDuration, 0.0f);
}

TEST_F(PlayerDefaultTest, AnEffectWithoutDirectionIsRefusedAndTheRunningOneStays) {
  ASSERT_NE(player, nullptr);
  player->RangeSpeed(Effect(1.0f, 2.0f, {0, 0, 3}));
  EXPECT_FLOAT_EQ(player->AdditiveSpeedData().m_Direction.z, 1.0f) << "normalised";
  engine::LogRecorder log;
  player->RangeSpeed(Effect(1.0f, 9.0f, {0, 0, 0}));
  EXPECT_THAT(log.Texts(engine::LogLevel::Error), ElementsAre("SpeedData's Direction is Vector3.zero! Ignore!"));
  EXPECT_FLOAT_EQ(player->AdditiveSpeedData().m_speed, 2.0f);
}

TEST_F(PlayerDefaultTest, JumpsAreStrongerWithSpeed) {
  ASSERT_NE(player, nullptr);
  Start();
  struct Case {
    int rideSteps;  // steps of pedalling before the jump
    float highest = 0.0f;
  };
  Case cases[] = {{5}, {20}, {55}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.rideSteps);
    player->GetTransform().SetPosition(glm::vec3(0.0f, 0.08f, 1.0f));
    player->HackChangeSpeed();
    player->HackChangeSpeed();
    player->HackChangeSpeed();
    player->HackChangeSpeed();  // pedal speed ~0
    Ride(c.rideSteps);
    const float carried = player->VerticalSpeed();
    player->Jump(5.0f);
    Ride(1);
    const float speed = player->GetCurrentSpeed();  // this step's, the pedalling included
    // 2 v + J * speed / max, with v the carried vertical speed; gravity comes off afterwards.
    EXPECT_NEAR(player->MoveDirection().y, 2.0f * carried + 5.0f * speed / 6.0f, 1e-3f);
    float highest = 0.0f;
    for (int i = 0; i < 80; ++i) {
      Ride(1);
      highest = std::max(highest, player->GetTransform().Position().y);
    }
    c.highest = highest;
    EXPECT_NEAR(player->GetTransform().Position().y, 0.08f, 0.03f) << "landed again";
  }
  EXPECT_LT(cases[0].highest, cases[1].highest);
  EXPECT_LT(cases[1].highest, cases[2].highest);
}

TEST_F(PlayerDefaultTest, TheSecondPhysicsStepOfAFrameSeesTheGroundItsFirstStepLeft) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(55);
  // Frames of two steps: the jump leaves the ground in the first; the second must see the rider
  // airborne and keep rising, not cancel the jump with a stale "grounded".
  player->Jump(5.0f);
  float highest = 0.0f;
  for (int i = 0; i < 20; ++i) {
    RunFrame(2 * kStep);
    player->OnUpdate(2 * kStep, 2 * kStep);
    highest = std::max(highest, player->GetTransform().Position().y);
  }
  // 5 units per second up reach 5^2 / (2 g) = 1.27.
  EXPECT_GT(highest, 1.0f);
}

TEST_F(PlayerDefaultTest, SteeringFollowsTheDragAndTheReleaseStopsWhereTheRiderIs) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(55);
  const float width = engine::Input::ScreenWidth();
  const float startX = X();
  // A drag over a quarter of the screen moves the target by half the path width (7.75).
  player->OnTouchDown(glm::vec3(100, 100, 0));
  player->OnTouchMove(glm::vec3(100, 100, 0), glm::vec3(100 + width / 8.0f, 100, 0));
  EXPECT_NEAR(player->TargetPositionX(), startX + 7.75f / 4.0f, 1e-4f);
  Ride(1);
  EXPECT_NEAR(player->MoveDirection().x, 1.0f, 1e-4f) << "full sideways speed beyond one unit";
  Ride(400);
  EXPECT_NEAR(X(), player->TargetPositionX(), 0.011f) << "settles at the target";
  EXPECT_EQ(player->MoveDirection().x, 0.0f);
  // Steering back, then letting go half way: the target becomes where the rider is.
  player->OnTouchDown(glm::vec3(100, 100, 0));
  player->OnTouchMove(glm::vec3(100, 100, 0), glm::vec3(100 - width / 8.0f, 100, 0));
  Ride(20);
  player->OnTouchUp(glm::vec3(0, 100, 0));
  EXPECT_FLOAT_EQ(player->TargetPositionX(), X());
  const float released = X();
  Ride(10);
  EXPECT_NEAR(X(), released, 0.011f);
  EXPECT_FLOAT_EQ(player->PedalSpeed(), 6.0f) << "the ride flag stays set";
}

TEST_F(PlayerDefaultTest, AFingerDownDuringTheCountdownSteersFromWhereTheRiderStarts) {
  ASSERT_NE(player, nullptr);
  player->GetTransform().SetPosition(glm::vec3(1.5f, 0.05f, 1.0f));
  Start();
  // The press came before the start and never reached the rider; the first drag starts from the
  // rider, not from the track's centre.
  player->OnTouchMove(glm::vec3(100, 100, 0), glm::vec3(100, 100, 0));
  EXPECT_NEAR(player->TargetPositionX(), X(), 1e-5f);
  EXPECT_NEAR(player->StartPosition().x, 1.5f, 0.01f);
}

TEST_F(PlayerDefaultTest, CrossingTheTrackEdgeDropsTheRiderAndFailsTheRaceOnce) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(55);
  engine::LogRecorder log;
  const float width = engine::Input::ScreenWidth();
  player->OnTouchDown(glm::vec3(0, 100, 0));
  player->OnTouchMove(glm::vec3(0, 100, 0), glm::vec3(width / 2.0f, 100, 0));  // one path width right
  int steps = 0;
  while (player->m_state == PlayerState::Run && steps < 400) {
    Ride(1);
    ++steps;
  }
  ASSERT_EQ(player->m_state, PlayerState::Rollover);
  EXPECT_EQ(player->GetRolloverType(), RolloverType::Drop);
  EXPECT_GT(X(), 7.75f / 2.0f - 0.05f) << "the step that crossed still moved";
  EXPECT_EQ(controller->GetState(), GameState::Fail);
  // The rider flies on in an arc into the canal and turns into a ragdoll below y = -3.
  const float edgeX = X();
  Ride(120);
  EXPECT_GT(X(), edgeX);
  EXPECT_LT(player->GetTransform().Position().y, -3.0f);
  EXPECT_TRUE(player->IsRagdoll());
  auto* bike = static_cast<BikeMount*>(player->m_mount.Get());
  EXPECT_FALSE(bike->GetController()->IsEnabled());
  int fails = 0;
  for (const std::string& line : log.Texts()) fails += line == "gameController.state = GameState.Fail";
  EXPECT_EQ(fails, 1);
  player->Rollover(RolloverType::FallDown);
  EXPECT_EQ(player->GetRolloverType(), RolloverType::Drop) << "a rider falls once";
}

TEST_F(PlayerDefaultTest, AFallDownMakesTheBikeARagdollAndStopsTheMotion) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(30);
  player->Rollover(RolloverType::FallDown);
  EXPECT_EQ(player->m_state, PlayerState::Rollover);
  auto* bike = static_cast<BikeMount*>(player->m_mount.Get());
  EXPECT_FALSE(bike->GetController()->IsEnabled());
  EXPECT_FALSE(bike->GetAnimator()->IsEnabled());
  EXPECT_EQ(controller->GetState(), GameState::Run) << "only a drop loses the race";
  const float z = Z();
  Ride(10);
  EXPECT_FLOAT_EQ(Z(), z);
}

TEST_F(PlayerDefaultTest, TheRollOutAfterTheFinishAtSpeedSix) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(55);
  ASSERT_FLOAT_EQ(player->GetCurrentSpeed(), 6.0f);
  player->ToState(PlayerState::Win);  // as the finish volume does
  EXPECT_TRUE(player->IsFinished());
  EXPECT_NEAR(player->FinishedDeceleration(), -4.648f, 0.01f);
  const float start = Z();
  int moving = 0;
  float last = start;
  bool idleTriggered = false;
  auto* bike = static_cast<BikeMount*>(player->m_mount.Get());
  for (int i = 0; i < 150; ++i) {
    Ride(1);
    EXPECT_GE(Z(), last - 1e-6f) << "never backward, also long after the stop";
    EXPECT_GE(player->Velocity().z, 0.0f);
    if (Z() > last + 1e-6f) ++moving;
    last = Z();
    if (player->GetCurrentSpeed() < 1.0f && bike->GetAnimator()->IsTriggerSet("Idle")) idleTriggered = true;
  }
  EXPECT_EQ(moving, 64);
  EXPECT_NEAR(Z() - start, 3.81f, 0.05f);
  EXPECT_TRUE(idleTriggered);
}

TEST_F(PlayerDefaultTest, AFailEndsTheRunWithTheRollOutAndAFinishBelowStandstillRollsNowhere) {
  ASSERT_NE(player, nullptr);
  Start();
  Ride(55);
  // A hydrant's fail: the player stops running and rolls out; it can no longer drop.
  player->OnFail(FailType::Default);
  EXPECT_EQ(player->m_state, PlayerState::Fail);
  EXPECT_TRUE(player->IsFinished());
  player->Rollover(RolloverType::Drop);
  EXPECT_EQ(player->m_state, PlayerState::Fail);
  Ride(100);
  EXPECT_EQ(player->Velocity().z, 0.0f);

  // A second rider that finishes under a brake that holds its total speed below 0.
  auto* braked = MakeRider<PlayerDefault>("braked", glm::vec3(2.0f, 0.05f, 20.0f));
  ASSERT_NE(braked, nullptr);
  braked->OnStartGame();
  for (int i = 0; i < 30; ++i) {
    RunFrame(kStep);
    braked->OnUpdate(kStep, kStep);
  }
  braked->RangeSpeed(Effect(5.0f, -20.0f, {0, 0, 1}));
  RunFrame(kStep);
  ASSERT_LT(braked->GetCurrentSpeed(), 0.0f);
  braked->ToState(PlayerState::Win);
  EXPECT_TRUE(std::isfinite(braked->FinishedDeceleration()));
  const glm::vec3 before = braked->GetTransform().Position();
  for (int i = 0; i < 20; ++i) RunFrame(kStep);
  EXPECT_FLOAT_EQ(braked->GetTransform().Position().z, before.z);
  EXPECT_TRUE(std::isfinite(braked->GetTransform().Position().z));
}

}  // namespace
