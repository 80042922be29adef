/*
 * Plays the loading curtain, two image halves that slide between y = 0 and 700 units apart from it
 * in half a second, optionally fading on the way. Opening the view places the halves at the start
 * of the given motion, and a separate Play call sets them moving and stores a callback for the
 * end. Ticks carry the motion forward, so nothing changes between them. Opened starts with the
 * halves together and ends with them apart; Closed runs the other way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "screens/LoadingViewModule.h"
#include "tests/framework/FrameworkTest.h"

namespace {

using LoadingType = LoadingViewModule::LoadingType;

class LoadingViewModuleTest : public FrameworkTest {
 protected:
  void SetUp() override {
    LoadServices();
    // The module is fetched before the view is first opened, and the same pointer serves through
    // closing and reopening.
    curtain = FrameworkExpand::GetViewModule<LoadingViewModule>(GameApp::UI(), ViewName::LoadingViewModule);
    ASSERT_NE(curtain, nullptr);
    root = GameApp::UI()->Pool()->m_loadingUI.Get();
    up = root->FindChild("Up")->GetComponent<engine::Image>();
    down = root->FindChild("Down")->GetComponent<engine::Image>();
    // Some pose and colour to start from, so that placing and fading show.
    up->GetTransform().SetLocalPosition({0, 123, 0});
    down->GetTransform().SetLocalPosition({0, -123, 0});
  }
  void Open(LoadingType type) {
    // The type travels as the view's opening argument and selects the start pose; it starts no
    // motion.
    FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoadingViewModule, type, UILayers::Second);
  }
  // Scaled time is held at zero, so whatever moves in these tests runs on unscaled time.
  void Tick(float unscaledDeltaTime) { GameApp::UI()->OnUpdate(0.0f, unscaledDeltaTime); }
  float UpY() const { return up->GetTransform().LocalPosition().y; }
  float DownY() const { return down->GetTransform().LocalPosition().y; }

  LoadingViewModule* curtain = nullptr;
  engine::GameObject* root = nullptr;
  engine::Image* up = nullptr;
  engine::Image* down = nullptr;
  int finished = 0;
};

// A boot that cannot load the race shows why on the closed curtain, where the player looks.
TEST_F(LoadingViewModuleTest, AnErrorIsShownOnTheCurtainsLabel) {
  Open(LoadingType::Opened);
  auto* label = root->FindChild("Down")->FindChild("Label")->GetComponent<engine::Text>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), "Loading");
  curtain->ShowError("The race scene \"Game\" could not be loaded: Game.json: broken");
  EXPECT_EQ(label->GetText(), "The race scene \"Game\" could not be loaded: Game.json: broken");
  // The right text on an inactive label, or under an inactive parent, would never be seen.
  EXPECT_TRUE(label->GetGameObject().ActiveInHierarchy());
}

TEST_F(LoadingViewModuleTest, OpeningPlacesTheStartPoseAndNothingMovesWithoutPlay) {
  Open(LoadingType::Opened);
  EXPECT_EQ(root->GetParent()->GetName(), "Second");
  EXPECT_EQ(UpY(), 0.0f);
  EXPECT_EQ(DownY(), 0.0f);
  // A full second, twice the length of a motion, so a motion started by the opening alone would
  // show.
  for (int i = 0; i < 5; ++i) Tick(0.2f);
  EXPECT_EQ(UpY(), 0.0f);
  EXPECT_EQ(DownY(), 0.0f);

  Open(LoadingType::Closed);  // the start of a closing motion: apart
  EXPECT_EQ(UpY(), 700.0f);
  EXPECT_EQ(DownY(), -700.0f);
  Open(LoadingType::Null);  // leaves the halves
  EXPECT_EQ(UpY(), 700.0f);
}

TEST_F(LoadingViewModuleTest, OpeningMotionSlidesAndFadesThenCallsBackOnce) {
  Open(LoadingType::Opened);
  curtain->Play(LoadingType::Opened, [this] { ++finished; }, true);
  // 700 units in 0.5 s are 175 for each 0.125 s tick. Alpha is 1 minus the elapsed seconds, so it
  // has reached only 0.5 when the halves arrive.
  const float ys[] = {175, 350, 525, 700};
  const float alphas[] = {0.875f, 0.75f, 0.625f, 0.5f};
  for (int frame = 0; frame < 4; ++frame) {
    Tick(0.125f);
    EXPECT_FLOAT_EQ(UpY(), ys[frame]) << frame;
    EXPECT_FLOAT_EQ(DownY(), -ys[frame]) << frame;
    EXPECT_FLOAT_EQ(up->GetColor().a, alphas[frame]) << frame;
    EXPECT_FLOAT_EQ(down->GetColor().a, alphas[frame]) << frame;
    // The callback runs in the very tick that reaches the end pose, not in the one after it.
    EXPECT_EQ(finished, frame == 3 ? 1 : 0) << frame;
  }
  Tick(0.125f);
  EXPECT_EQ(finished, 1);
  EXPECT_FLOAT_EQ(UpY(), 700.0f);            // held at the end pose
  EXPECT_FLOAT_EQ(up->GetColor().a, 0.375f);  // the alpha follows its line on
}

TEST_F(LoadingViewModuleTest, OneLongFrameEndsTheMotionAtOnce) {
  Open(LoadingType::Opened);
  curtain->Play(LoadingType::Opened, [this] { ++finished; }, true);
  // Past the end by 0.1 s: the position is held at 700, where the bare speed would give 840, while
  // alpha goes on to 1 - 0.6 = 0.4.
  Tick(0.6f);
  EXPECT_EQ(UpY(), 700.0f);
  EXPECT_EQ(DownY(), -700.0f);
  EXPECT_FLOAT_EQ(up->GetColor().a, 0.4f);
  EXPECT_EQ(finished, 1);
}

TEST_F(LoadingViewModuleTest, ClosingMotionComesTogetherAndKeepsTheOtherCallback) {
  int opened = 0;
  Open(LoadingType::Closed);
  curtain->Play(LoadingType::Opened, [&] { ++opened; }, false);
  curtain->Play(LoadingType::Closed, [this] { ++finished; }, true);  // replaces the motion, not the opened-callback
  Tick(0.25f);
  // Closing counts down from 700: after 0.25 s half the way is left. The fade still runs from
  // opaque towards transparent, as it does when opening.
  EXPECT_FLOAT_EQ(UpY(), 350.0f);
  EXPECT_FLOAT_EQ(up->GetColor().a, 0.75f);
  Tick(0.25f);
  EXPECT_FLOAT_EQ(UpY(), 0.0f);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(opened, 0);
  curtain->Play(LoadingType::Opened, nullptr, false);  // the opened-callback is still stored...
  Tick(0.5f);
  EXPECT_EQ(opened, 0);  // ...until a Play replaces it
}

TEST_F(LoadingViewModuleTest, WithoutFadingTheColoursStay) {
  // Four distinct values, alpha below 1 included, so that any write to the colour is noticed.
  up->SetColor({0.2f, 0.3f, 0.4f, 0.9f});
  Open(LoadingType::Opened);
  curtain->Play(LoadingType::Opened, nullptr, false);
  Tick(0.3f);
  EXPECT_EQ(up->GetColor(), (engine::Color{0.2f, 0.3f, 0.4f, 0.9f}));
  // 0.3 s at 1400 units a second.
  EXPECT_FLOAT_EQ(UpY(), 420.0f);
}

TEST_F(LoadingViewModuleTest, PlayWithNullStartsNothing) {
  Open(LoadingType::Opened);
  curtain->Play(LoadingType::Null, [this] { ++finished; }, true);
  // Null counts as no motion, so its callback is not run either, however long the ticks go on.
  EXPECT_EQ(curtain->CurrentLoadingType(), LoadingType::Null);
  Tick(1.0f);
  EXPECT_EQ(UpY(), 0.0f);
  EXPECT_EQ(up->GetColor().a, 1.0f);
  EXPECT_EQ(finished, 0);
}

TEST_F(LoadingViewModuleTest, ClosingTheScreenStopsTheMotion) {
  Open(LoadingType::Opened);
  curtain->Play(LoadingType::Opened, [this] { ++finished; }, true);
  // A quarter of the way, so the close interrupts a motion under way.
  Tick(0.125f);
  FrameworkExpand::CloseView(GameApp::UI(), ViewName::LoadingViewModule);
  EXPECT_EQ(curtain->CurrentLoadingType(), LoadingType::Null);
  EXPECT_FALSE(root->ActiveSelf());
  Open(LoadingType::Opened);  // pose reset, motion still stopped
  EXPECT_EQ(UpY(), 0.0f);
  Tick(1.0f);
  EXPECT_EQ(UpY(), 0.0f);
  // The interrupted motion's callback is not made up for, neither on closing nor after reopening.
  EXPECT_EQ(finished, 0);
}

TEST_F(LoadingViewModuleTest, CallbackThatPlaysAgainKeepsItsNewCallback) {
  Open(LoadingType::Opened);
  int second = 0;
  // The callback runs inside the tick that ends the first motion and replaces itself through Play.
  // If the module cleared its stored callback after the call, the new one would be lost and second
  // would stay 0.
  curtain->Play(LoadingType::Opened, [&] {
    ++finished;
    // Puts the halves back together before the next motion, as Opened starts from there.
    Open(LoadingType::Opened);
    curtain->Play(LoadingType::Opened, [&] { ++second; }, false);
  }, false);
  Tick(0.5f);
  EXPECT_EQ(finished, 1);
  // The second motion needs a half second of its own; the first callback must not run again with
  // it.
  Tick(0.5f);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(finished, 1);
}

}  // namespace
