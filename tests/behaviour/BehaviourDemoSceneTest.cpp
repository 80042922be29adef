/*
 * Plays the BehaviourDemo scene as one long script of finger and key input, and checks both
 * riders, the camera and the behaviour graph along the way. The constructor loads the scene and
 * fetches the components by the names of their root objects; Frame feeds one frame of input, and
 * Label reads the current node's name from the GUI. The order of the script matters, because its
 * expectations build on the speeds, positions and node that earlier frames have reached.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour/BehaviorTest.h"
#include "engine/assets/SceneLoader.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/GuiLayout.h"
#include "legacy/RoleDefault.h"
#include "legacy/RoleDriver.h"
#include "race/GameController.h"
#include "tests/framework/FrameworkTest.h"

namespace {

using engine::KeyCode;
using K = engine::PointerEvent::Kind;

// The shipped demonstration scene of the behaviour graph and the legacy roles, played through
// the engine's input as a player would: a finger held and dragged, then keys.
class BehaviourDemoSceneTest : public FrameworkTest {
 protected:
  BehaviourDemoSceneTest() {
    scene = engine::SceneLoader::Current().LoadScene("BehaviourDemo");
    EXPECT_NE(scene, nullptr);
    // A constructor cannot use the fatal assertions, so a missing scene leaves the pointers null
    // and the test's first assertion stops it.
    if (!scene) return;
    player = scene->FindRoot("Player")->GetComponent<RoleDefault>();
    computer = scene->FindRoot("Computer")->GetComponent<RoleDefault>();
    test = scene->FindRoot("Behaviour")->GetComponent<BehaviorTest>();
    driver = scene->FindRoot("Roles")->GetComponent<RoleDriver>();
  }
  void Frame(std::vector<engine::PointerEvent> pointer = {}, std::vector<engine::KeyEvent> keys = {}) {
    engine::FrameInput frame;
    frame.pointerEvents = std::move(pointer);
    frame.keyEvents = std::move(keys);
    GetEngine().RunFrame(frame);
  }
  std::string Label() {
    engine::GuiLayout& gui = GetEngine().GetGui();
    gui.BeginPass();
    GetEngine().GetWorld().RunGui();
    return gui.Labels().empty() ? "" : gui.Labels()[0].text;
  }

  engine::Scene* scene = nullptr;
  RoleDefault* player = nullptr;
  RoleDefault* computer = nullptr;
  BehaviorTest* test = nullptr;
  RoleDriver* driver = nullptr;
};

TEST_F(BehaviourDemoSceneTest, BothRolesRideAndTheGraphWalksByKeys) {
  ASSERT_TRUE(player && computer && test && driver);
  Frame();
  EXPECT_EQ(Label(), "BehaviorNodeStart");
  // Exactly one of the two is the protagonist, whichever it is.
  EXPECT_FALSE(player->IsProtagonist() == computer->IsProtagonist());
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FALSE(driver->Started()) << "waits a second";
  EXPECT_EQ(Label(), "BehaviorNodeStart");

  // The finger goes down, stays and drags to the right; the race starts meanwhile.
  const float playerX = player->GetTransform().Position().x;
  // The press is sent once. The frames after it carry no pointer events, and the finger counts as
  // held until the release further down.
  Frame({{K::Press, {360, 300}}});
  for (int i = 0; i < 60; ++i) Frame();
  ASSERT_TRUE(driver->Started());
  ASSERT_NE(GameController::TheController(), nullptr);
  EXPECT_EQ(GameController::TheController()->GetState(), GameState::Run);
  EXPECT_EQ(Label(), "BehaviorNodeIdle");
  // 432 - 360 = 72 pixels, a tenth of a screen 720 wide. One move event shifts the target by one
  // unit in all, not by one in each frame the finger stays there.
  Frame({{K::Move, {432, 300}}});  // a tenth of the screen: one unit to the right
  for (int i = 0; i < 150; ++i) Frame();

  EXPECT_GT(player->CurrentSpeed(), 5.0f) << "the held finger accelerates the player";
  EXPECT_GT(computer->CurrentSpeed(), 5.0f) << "the computer role rides on its own";
  EXPECT_GT(player->GetTransform().Position().z, 5.0f);
  EXPECT_GT(computer->GetTransform().Position().z, player->GetTransform().Position().z) << "it had a head start";
  EXPECT_NEAR(player->toX, playerX + 1.0f, 1e-4f);
  // The target is checked tightly and the position loosely, which leaves room for a rider still
  // settling on its line.
  EXPECT_NEAR(player->GetTransform().Position().x, playerX + 1.0f, 0.05f);
  EXPECT_EQ(player->GetAnimator()->GetCurrentStateName(), "Run");
  const engine::GameObject* camera = scene->FindRoot("Camera");
  EXPECT_NEAR(camera->GetTransform().Position().z - player->GetTransform().Position().z, -9.0f, 1e-3f)
      << "the camera keeps its offset along the track";

  Frame({{K::Release, {432, 300}}});
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_LT(player->CurrentSpeed(), 5.0f) << "released, the player slows down";
  EXPECT_GT(computer->CurrentSpeed(), 5.9f);

  Frame({}, {{KeyCode::I, true}});
  Frame({}, {{KeyCode::I, false}});
  EXPECT_EQ(Label(), "BehaviorNodeAttack");
  Frame({}, {{KeyCode::LeftShift, true}, {KeyCode::A, true}});
  // LeftShift stays down here, so that D in the next step makes the defence node fail as well, and
  // the graph returns to idle.
  Frame({}, {{KeyCode::A, false}});
  EXPECT_EQ(Label(), "BehaviorNodeDefence") << "Shift+A fails into the defence node";
  Frame({}, {{KeyCode::D, true}});
  Frame({}, {{KeyCode::D, false}, {KeyCode::LeftShift, false}});
  EXPECT_EQ(Label(), "BehaviorNodeIdle");
  Frame({}, {{KeyCode::I, true}});
  // A goes down in the very frame that switches from idle to attack. The new node runs in the step
  // that enters it, so it sees A at once, without Shift, and succeeds; the frame after moves on to
  // the run node.
  Frame({}, {{KeyCode::I, false}, {KeyCode::A, true}});
  Frame({}, {{KeyCode::A, false}});
  EXPECT_EQ(Label(), "BehaviorNodeRun");
}

}  // namespace
