/*
 * Sends real pointer events through engine frames to the login screen's sound switch and checks
 * the mute state, the listener volume and the label together. The label must follow the mute state
 * whether a tap or other code changed it.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// The sound switch of the login screen, tapped the way a finger taps it.
class MuteButtonTest : public FrameworkTest {
 protected:
  void SetUp() override {
    LoadServices();
    FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoginViewModule, {}, UILayers::First);
    RunFrame();
    engine::GameObject* login = GameApp::UI()->Pool()->m_loginUI.Get();
    ASSERT_NE(login, nullptr);
    button = login->Find("MuteButton");
    ASSERT_NE(button, nullptr);
    label = button->Find("Label")->GetComponent<engine::Text>();
  }
  // The listener volume outlives the fixture and the test ends muted, so it is restored here for
  // the tests that follow.
  ~MuteButtonTest() override { engine::AudioListener::SetVolume(1.0f); }

  void TapButton() {
    const glm::vec2 centre = button->GetComponent<engine::RectWidget>()->ScreenRect(720, 1280).Center();
    // Press and release go in separate frames at the same point, the button's centre on a 720 by
    // 1280 screen.
    for (auto kind : {engine::PointerEvent::Kind::Press, engine::PointerEvent::Kind::Release}) {
      engine::FrameInput frame;
      frame.pointerEvents.push_back({kind, centre});
      GetEngine().RunFrame(frame);
    }
  }

  engine::GameObject* button = nullptr;
  engine::Text* label = nullptr;
};

TEST_F(MuteButtonTest, ATapFlipsTheSwitchAndTheLabelFollowsTheKeyToo) {
  EXPECT_EQ(label->GetText(), "Sound on");
  TapButton();
  EXPECT_TRUE(GameApp::Sound()->IsMute());
  EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
  EXPECT_EQ(label->GetText(), "Sound off");
  TapButton();
  EXPECT_FALSE(GameApp::Sound()->IsMute());
  EXPECT_EQ(label->GetText(), "Sound on");

  GameApp::Sound()->SetMute(true);  // as the M key does
  // No tap happened, so a frame has to run before the label is read.
  RunFrame();
  EXPECT_EQ(label->GetText(), "Sound off");
}

}  // namespace
