#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/SceneLoader.h"
#include "engine/input/KeyCode.h"
#include "engine/log/LogRecorder.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "game/GameRegistration.h"
#include "tests/render/BootSceneWindow.h"

namespace {

using engine::GameObject;
using ::testing::Contains;
using ::testing::HasSubstr;

// The curtain halves' colour in the loading screen's template.
bool CurtainColoured(const Rgba& p) { return std::abs(p.r - 20) <= 2 && std::abs(p.g - 23) <= 2 && std::abs(p.b - 33) <= 2; }

using BootScreensTest = BootSceneWindow;

// The curtain covers the whole screen from the first frame, while the race scene loads, and is
// gone once it has opened.
TEST_F(BootScreensTest, LoadingCurtainCoversTheScreenUntilItOpens) {
  const engine::Texture first = DrawFrame();
  const engine::UiRect screen{{0.0f, 0.0f}, {static_cast<float>(Width()), static_cast<float>(Height())}};
  const PixelCount covered = CountPixels(first, screen, CurtainColoured);
  EXPECT_GT(covered.inside, Width() * Height() * 95 / 100);
  EXPECT_EQ(m_engine.GetWorld().FindScene("Game"), nullptr) << "the race scene came before the curtain";

  RunUntilLogin();
  ASSERT_NE(m_engine.GetWorld().FindScene("Game"), nullptr);
  const engine::Texture opened = DrawFrame();
  EXPECT_LT(CountPixels(opened, screen, CurtainColoured).inside, Width() * Height() / 100);
}

// The tap-to-play button clicks through a mouse press and release at the place it is drawn:
// SDL events in SDL's queue, read by the window backend, routed by the widget input.
TEST_F(BootScreensTest, TapToPlayClicksThroughTheMouseAtItsDrawnPosition) {
  RunUntilLogin();
  const glm::vec2 button = CentreOf("TapToPlay");
  // The button is drawn where its rectangle says: its centre is not the login background.
  const Rgba drawn = PixelAt(DrawFrame(), button);
  const Rgba background = PixelAt(DrawFrame(), glm::vec2(5.0f, 5.0f));
  EXPECT_FALSE(drawn.r == background.r && drawn.g == background.g && drawn.b == background.b);

  engine::LogRecorder log;
  Click(button);
  EXPECT_THAT(log.Texts(), Contains(HasSubstr("OnClickTapToPlayButton")));
  RunFrames(1);
  EXPECT_FALSE(FindObject("LoginUI")->ActiveInHierarchy());
}

// A click a little outside the button does nothing.
TEST_F(BootScreensTest, AClickBesideTheButtonDoesNotPlay) {
  RunUntilLogin();
  GameObject* button = FindObject("TapToPlay");
  const engine::UiRect rect = button->GetComponent<engine::RectWidget>()->ScreenRect(Width(), Height());
  engine::LogRecorder log;
  Click({rect.Center().x, rect.min.y - 10.0f});
  RunFrames(1);
  EXPECT_THAT(log.Texts(), ::testing::Not(Contains(HasSubstr("OnClickTapToPlayButton"))));
  EXPECT_TRUE(FindObject("LoginUI")->ActiveInHierarchy());
}

// Typing into the name field through SDL's text input and Backspace key stores the name;
// characters the field refuses are not stored.
TEST_F(BootScreensTest, TypingIntoTheNameFieldStoresTheName) {
  RunUntilLogin();
  auto* field = FindObject("InputName")->GetComponent<engine::InputField>();
  ASSERT_NE(field, nullptr);
  Click(CentreOf("InputName"));
  ASSERT_TRUE(field->IsFocused());

  const std::size_t generated = field->GetText().size();
  for (std::size_t i = 0; i < generated + 2; ++i) {
    ASSERT_TRUE(engine::SdlPlatform::PushKey(engine::KeyCode::Backspace, true));
    ASSERT_TRUE(engine::SdlPlatform::PushKey(engine::KeyCode::Backspace, false));
    RunFrames(1);
  }
  EXPECT_EQ(field->GetText(), "");
  for (const char* typed : {"B", "o", "b", "!", "7"}) {
    ASSERT_TRUE(engine::SdlPlatform::PushText(typed));
    RunFrames(1);
  }
  EXPECT_EQ(field->GetText(), "Bob7");
  EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerName"), "Bob7");
  // The field shows what was typed: dark letters on its light box (the placeholder is grey).
  const engine::UiRect box = FindObject("InputName")->GetComponent<engine::RectWidget>()->ScreenRect(Width(), Height());
  const engine::Texture frame = DrawFrame();
  EXPECT_GT(CountPixels(frame, box, [](const Rgba& p) { return p.r < 60 && p.g < 60 && p.b < 60; }).inside, 200);
  // Non-Latin letters are names too.
  ASSERT_TRUE(engine::SdlPlatform::PushText("Юля"));
  RunFrames(1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerName"), "Bob7Юля");
}

}  // namespace
