#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/SceneLoader.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "legacy/RoleDefault.h"
#include "tests/framework/FrameworkTest.h"

namespace {

using ::testing::ElementsAreArray;
using State = BaseRole::State;

constexpr float kFrame = 1.0f / 60.0f;
const char* const kTriggers[] = {"Idle", "Up", "Run", "Rest", "Down"};

// Two roles of the shipped role template, the player's and a computer's, on a flat floor. Each
// frame runs the engine, then the roles' step as their driver would, after the frame's updates.
class RoleDefaultTest : public FrameworkTest {
 protected:
  RoleDefaultTest() {
    WriteFile("Scenes/Roles.json", R"({"objects": [
      {"name": "Floor", "transform": {"position": [0, -0.25, 40]},
       "components": [{"type": "BoxCollider", "m_size": [20, 0.5, 100]}]},
      {"template": "Prefab/Legacy/Role", "name": "Player", "transform": {"position": [-2, 0.02, 0]},
       "components": [{"type": "RoleDefault", "m_isProtagonist": true, "m_controller": "Player", "m_animator": "Player"}]},
      {"template": "Prefab/Legacy/Role", "name": "Computer", "transform": {"position": [2, 0.02, 0]},
       "components": [{"type": "RoleDefault", "m_controller": "Computer", "m_animator": "Computer"}]}
    ]})");
    engine::Scene* scene = engine::SceneLoader::Current().LoadScene("Roles");
    EXPECT_NE(scene, nullptr);
    if (!scene) return;
    player = scene->FindRoot("Player")->GetComponent<RoleDefault>();
    computer = scene->FindRoot("Computer")->GetComponent<RoleDefault>();
    RunFrame();
    player->OnInit();
    computer->OnInit();
    Frames(20);  // idle: both settle onto the floor
  }

  void RunFrame(std::vector<engine::PointerEvent> pointer = {}) {
    engine::FrameInput frame;
    frame.deltaSeconds = kFrame;
    frame.pointerEvents = std::move(pointer);
    GetEngine().RunFrame(frame);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      RunFrame();
      for (RoleDefault* role : {player, computer}) role->OnUpdate(kFrame, kFrame);
    }
  }
  // The player holds the screen for `count` frames, the way the touch input reports a hold.
  void HoldFrames(int count) {
    for (int i = 0; i < count; ++i) {
      RunFrame();
      player->OnTouch(glm::vec3(0.0f));
      for (RoleDefault* role : {player, computer}) role->OnUpdate(kFrame, kFrame);
    }
  }
  static glm::vec3 At(const RoleDefault* role) { return role->GetTransform().Position(); }
  static std::vector<std::string> SetTriggers(const RoleDefault* role) {
    std::vector<std::string> set;
    for (const char* trigger : kTriggers)
      if (role->GetAnimator()->IsTriggerSet(trigger)) set.emplace_back(trigger);
    return set;
  }
  static void ClearTriggers(RoleDefault* role) {
    for (const char* trigger : kTriggers) role->GetAnimator()->ResetTrigger(trigger);
  }

  RoleDefault* player = nullptr;
  RoleDefault* computer = nullptr;
};

TEST_F(RoleDefaultTest, SetUpFromTheTemplate) {
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->GetBody(), nullptr);
  ASSERT_NE(player->GetAnimator(), nullptr);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_NEAR(At(player).y, 0.05f, 0.04f) << "rests on the floor, up to a skin width above it";
  EXPECT_EQ(player->GetState(), State::Idle);
  EXPECT_FALSE(player->isDown) << "the player accelerates only while the screen is held";
  EXPECT_TRUE(computer->isDown) << "a computer role accelerates on its own";
  EXPECT_FLOAT_EQ(player->toX, -2.0f);
  EXPECT_EQ(player->GetAnimator()->GetCurrentStateName(), "Idle");
}

TEST_F(RoleDefaultTest, HoldingForTwoSecondsReachesTopSpeedAndStaysThere) {
  ASSERT_NE(player, nullptr);
  player->OnStartGame();
  const float startZ = At(player).z;
  int reachedAt = -1;
  for (int frame = 1; frame <= 150; ++frame) {
    HoldFrames(1);
    EXPECT_LE(player->CurrentSpeed(), 6.0f);
    if (frame == 1) {
      EXPECT_NEAR(player->CurrentSpeed(), 0.05f, 1e-6f);
    }
    if (reachedAt < 0 && player->CurrentSpeed() >= 6.0f) reachedAt = frame;
  }
  // 120 steps of +0.05 reach 6 only within float rounding: at frame 120 or 121.
  EXPECT_GE(reachedAt, 120);
  EXPECT_LE(reachedAt, 121);
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 6.0f);
  // Straight ahead the normalised direction is (0, -1, 1)/sqrt(2): 6/sqrt(2) units/s forward.
  EXPECT_NEAR(player->GetBody()->GetVelocity().z, 6.0f / std::sqrt(2.0f), 1e-3f);
  EXPECT_GT(At(player).z - startZ, 4.0f);
  EXPECT_FLOAT_EQ(At(player).x, -2.0f) << "no drag, no steering";
  EXPECT_TRUE(player->IsGrounded());

  // Released, it slows down at the same rate to a stop.
  player->OnTouchUp(glm::vec3(0.0f));
  Frames(119);
  EXPECT_GT(player->CurrentSpeed(), 0.0f);
  Frames(31);
  EXPECT_EQ(player->CurrentSpeed(), 0.0f);
  const float stoppedZ = At(player).z;
  Frames(10);
  EXPECT_FLOAT_EQ(At(player).z, stoppedZ);
}

TEST_F(RoleDefaultTest, TheComputerRoleAcceleratesUntouched) {
  ASSERT_NE(computer, nullptr);
  computer->OnStartGame();
  player->OnStartGame();
  Frames(1);
  EXPECT_NEAR(computer->CurrentSpeed(), 0.05f, 1e-6f);
  EXPECT_EQ(player->CurrentSpeed(), 0.0f);
  Frames(59);
  EXPECT_NEAR(computer->CurrentSpeed(), 3.0f, 1e-3f);
  // Forward is the speed times the forward part of the normalised (0, -1, speed / 6): about
  // 0.475 units over the first second.
  EXPECT_NEAR(At(computer).z, 0.475f, 0.02f);
}

TEST_F(RoleDefaultTest, AtZeroSpeedOnItsLineTheRoleOnlyPressesIntoTheGround) {
  ASSERT_NE(player, nullptr);
  player->OnStartGame();
  const glm::vec3 before = At(player);
  Frames(30);
  EXPECT_EQ(player->moveDirection, glm::vec3(0.0f, -1.0f, 0.0f)) << "straight down";
  EXPECT_EQ(At(player).x, before.x);
  EXPECT_EQ(At(player).z, before.z);
  EXPECT_NEAR(At(player).y, before.y, 1e-4f);
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_EQ(player->GetBody()->GetVelocity().z, 0.0f);
}

TEST_F(RoleDefaultTest, AnIdleRoleFallsStraightDownUntilItLandsWhateverTheLastRunLeft) {
  ASSERT_NE(player, nullptr);
  player->GetTransform().SetPosition(glm::vec3(-2.0f, 3.0f, 5.0f));
  player->moveDirection = glm::vec3(0.7f, 0.0f, 0.7f);  // what a run step leaves behind
  float lastY = At(player).y;
  float lastFall = 0.0f;
  int frames = 0;
  do {
    Frames(1);
    ++frames;
    const float fall = lastY - At(player).y;
    if (frames > 1 && !player->IsGrounded()) {  // the landing frame falls only the rest of the way
      EXPECT_GT(fall, lastFall) << "falls with growing speed, frame " << frames;
    }
    lastFall = fall;
    lastY = At(player).y;
  } while (!player->IsGrounded() && frames < 120);
  // 3 units at 9.81 units/s² take about 0.78 s.
  EXPECT_NEAR(frames, 47, 3);
  Frames(60);
  EXPECT_FLOAT_EQ(At(player).x, -2.0f);
  EXPECT_FLOAT_EQ(At(player).z, 5.0f);
  EXPECT_NEAR(At(player).y, 0.08f, 0.03f);
  EXPECT_EQ(player->moveDirection.y, 0.0f) << "landing spends the fall speed";
}

TEST_F(RoleDefaultTest, TouchOperationsHoldAndSteer) {
  ASSERT_NE(player, nullptr);
  player->OnStartGame();
  player->OnTouch(glm::vec3(100, 100, 0));
  EXPECT_TRUE(player->isDown);
  player->OnTouchDown(glm::vec3(100, 100, 0));
  EXPECT_FALSE(player->isDown) << "the press itself does not accelerate";
  // Half of the 720-pixel screen to the right: half of the 10-unit track width.
  player->OnTouchMove(glm::vec3(100, 100, 0), glm::vec3(460, 120, 0));
  EXPECT_NEAR(player->toX, -2.0f + 5.0f, 1e-5f);
  player->OnTouchMove(glm::vec3(100, 100, 0), glm::vec3(28, 100, 0));
  EXPECT_NEAR(player->toX, -3.0f, 1e-5f);
  HoldFrames(120);
  EXPECT_LT(At(player).x, -2.5f) << "steers towards the target";
  player->OnTouchUp(glm::vec3(28, 100, 0));
  EXPECT_FALSE(player->isDown);
}

// From each animator state, which triggers one run step sets, accelerating on the ground or
// coasting; the body's last forward velocity is above zero only after riding.
TEST_F(RoleDefaultTest, AnimatorTriggersOnlyInTheStatesThatAllowThem) {
  ASSERT_NE(player, nullptr);
  struct Case {
    const char* state;
    bool accelerating;
    bool moving;  // ridden before the step, so the last forward velocity is above zero
    std::vector<std::string> triggers;
  };
  const std::vector<Case> cases = {
      {"Idle", true, false, {"Up"}},   {"Rest", true, true, {"Run"}},   {"Run", true, true, {}},
      {"Up", true, false, {}},         {"Down", true, false, {}},       {"Run", false, true, {"Rest"}},
      {"Run", false, false, {"Down"}}, {"Up", false, false, {"Down"}},  {"Rest", false, false, {"Down"}},
      {"Rest", false, true, {}},       {"Idle", false, false, {}},      {"Down", false, false, {}},
      {"Up", false, true, {}},
  };
  player->OnStartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state) + (c.accelerating ? " accelerating" : " coasting") +
                 (c.moving ? ", moving" : ", standing"));
    // Back to a stop (or up to a ride), then the case's state on the animator.
    if (c.moving) HoldFrames(30);
    else
      for (int i = 0; i < 600 && (player->CurrentSpeed() > 0.0f || player->GetBody()->GetVelocity().z != 0.0f); ++i)
        Frames(1);
    ASSERT_EQ(player->GetBody()->GetVelocity().z > 0.0f, c.moving);
    player->GetAnimator()->Play(c.state);
    ClearTriggers(player);
    player->isDown = c.accelerating;
    player->OnUpdate(kFrame, kFrame);
    EXPECT_THAT(SetTriggers(player), ElementsAreArray(c.triggers));
    player->isDown = false;
  }
}

TEST_F(RoleDefaultTest, AirborneTheRoleNeitherAcceleratesNorSaysUp) {
  ASSERT_NE(computer, nullptr);
  computer->OnStartGame();
  computer->GetTransform().SetPosition(glm::vec3(2.0f, 4.0f, 0.0f));
  Frames(1);
  ASSERT_FALSE(computer->IsGrounded());
  ClearTriggers(computer);
  const float speed = computer->CurrentSpeed();
  computer->OnUpdate(kFrame, kFrame);
  EXPECT_EQ(computer->CurrentSpeed(), speed);
  EXPECT_THAT(SetTriggers(computer), ::testing::IsEmpty()) << "Idle is no state to coast from";
}

}  // namespace
