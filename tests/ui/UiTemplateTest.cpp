/*
 * Loads object templates from the test's own resource folder, clones them into a live engine and
 * checks the widgets that come out. A canvas is cloned first and the login screen is then cloned
 * beneath it, so the screen has a UiRoot above it. One test reads fields straight from the cloned
 * components, and another sends pointer events through Engine::RunFrame to the cloned button.
 * Broken templates get no further than Resources::Load, which must return null and log a single
 * error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/Resources.h"
#include "engine/core/Delegate.h"
#include "engine/log/LogRecorder.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenPosition.h"
#include "engine/ui/TweenScale.h"
#include "engine/ui/UiRoot.h"

namespace {

class UiTemplateTest : public ::testing::Test {
 protected:
  // The roots are static state shared by the whole process, so the destructor puts the defaults
  // back for later tests.
  UiTemplateTest() { engine::ResourceRoots::Set({std::string(BIKERACE_SOURCE_DIR) + "/tests/ui/resources"}); }
  ~UiTemplateTest() override { engine::ResourceRoots::ResetToDefaults(); }

  // Returns null when the template does not load, which is why callers assert on the result before
  // using it. A null parent makes the clone a root object.
  engine::GameObject* Instantiate(const std::string& path, engine::GameObject* parent = nullptr) {
    auto asset = engine::Resources::Load<engine::ObjectTemplate>(path);
    if (!asset) return nullptr;
    return engine::GameObject::Instantiate(asset->Root(), parent ? &parent->GetTransform() : nullptr);
  }

  // Members are built before the constructor body runs and destroyed after the destructor body, so
  // the engine starts and ends under the default roots; the test roots apply to the loads in
  // between.
  engine::Engine m_engine;
};

TEST_F(UiTemplateTest, AScreenTemplateSetsEveryWidgetField) {
  engine::GameObject* layers = Instantiate("UI/Canvas");
  ASSERT_NE(layers, nullptr);
  auto* root = layers->GetComponent<engine::UiRoot>();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->SortOrder(), 3);
  EXPECT_EQ(root->MatchWidthOrHeight(), 0.5f);

  engine::GameObject* login = Instantiate("UI/LoginScreen", layers);
  ASSERT_NE(login, nullptr);

  auto* background = login->Find("Background")->GetComponent<engine::Image>();
  // Float fields are compared exactly, so the template's decimals must convert to the same floats
  // as these literals.
  EXPECT_EQ(background->GetColor(), (engine::Color{0.1f, 0.2f, 0.3f, 0.8f}));
  EXPECT_EQ(background->TexturePath(), "UI/Backdrop");
  EXPECT_FALSE(background->RaycastTarget());

  auto* field = login->Find("InputName")->GetComponent<engine::InputField>();
  EXPECT_EQ(field->GetContentType(), engine::InputField::ContentType::Alphanumeric);
  EXPECT_EQ(field->CharacterLimit(), 12);
  auto* label = login->Find("InputName/Text")->GetComponent<engine::Text>();
  auto* placeholder = login->Find("InputName/Placeholder")->GetComponent<engine::Text>();
  // The clone's references point into the clone.
  EXPECT_EQ(field->TextComponent(), label);
  EXPECT_EQ(field->Placeholder(), placeholder);
  // Nothing has been typed yet, so the placeholder is still showing.
  EXPECT_TRUE(placeholder->IsEnabled());
  EXPECT_EQ(placeholder->GetText(), "Your name");
  EXPECT_EQ(label->FontSize(), 40);
  EXPECT_EQ(label->GetAlignment(), engine::Text::Alignment::MiddleLeft);
  EXPECT_EQ(label->GetColor(), (engine::Color{0, 0, 0, 1}));
  // No frame runs between this call and the checks, so SetText itself must update the label and
  // disable the placeholder.
  field->SetText("Zoë");
  EXPECT_EQ(label->GetText(), "Zoë");
  EXPECT_FALSE(placeholder->IsEnabled());

  auto* name = login->Find("InputName")->GetComponent<engine::RectWidget>();
  EXPECT_EQ(name->SizeDelta(), glm::vec2(520, 80));
  EXPECT_EQ(name->AnchoredPosition(), glm::vec2(0, 100));

  engine::GameObject* play = login->Find("TapToPlay");
  auto* playRect = play->GetComponent<engine::RectWidget>();
  EXPECT_EQ(playRect->AnchorMin(), glm::vec2(0.5f, 0));
  EXPECT_EQ(playRect->Pivot(), glm::vec2(0.5f, 0));
  // The widget's anchored position wins over the transform's x and y.
  EXPECT_EQ(play->GetTransform().LocalPosition(), glm::vec3(0, 200, 0));
  EXPECT_TRUE(play->GetComponent<engine::Button>()->Interactable());
  auto* pulse = play->GetComponent<engine::TweenScale>();
  EXPECT_EQ(pulse->From(), glm::vec3(0.9f, 0.9f, 1));
  EXPECT_EQ(pulse->To(), glm::vec3(1.1f, 1.1f, 1));
  EXPECT_EQ(pulse->Duration(), 0.6f);
  EXPECT_EQ(pulse->Delay(), 0.2f);
  EXPECT_EQ(pulse->GetMethod(), engine::Tweener::Method::EaseInOut);
  EXPECT_EQ(pulse->GetStyle(), engine::Tweener::Style::PingPong);
  EXPECT_TRUE(pulse->IgnoreTimeScale());
  EXPECT_EQ(play->Find("Label")->GetComponent<engine::Text>()->GetText(), "TAP TO PLAY");

  engine::GameObject* plate = login->Find("Plate");
  // Find has to reach inactive children too, since Plate is switched off in the template and is
  // still dereferenced here.
  EXPECT_FALSE(plate->ActiveSelf());
  auto* slide = plate->GetComponent<engine::TweenPosition>();
  // The component's enabled flag is separate from the object's active flag, and the template turns
  // off both.
  EXPECT_FALSE(slide->IsEnabled());
  EXPECT_EQ(slide->From(), glm::vec3(-720, 0, 0));
  EXPECT_EQ(slide->Duration(), 0.4f);
}

TEST_F(UiTemplateTest, AButtonFromATemplateIsClickedByATapAtItsScreenRectangle) {
  engine::GameObject* layers = Instantiate("UI/Canvas");
  engine::GameObject* login = Instantiate("UI/LoginScreen", layers);
  ASSERT_NE(login, nullptr);
  int clicks = 0;
  login->Find("TapToPlay")->GetComponent<engine::Button>()->OnClick().AddListener(
      engine::Delegate<void()>::FromCallable([&] { ++clicks; }));
  // The reference height follows from the numbers below: 200 units times 1.5 puts the lower edge
  // at 300 pixels. The half width of 225 pixels is 150 units, so the button is 300 units wide
  // around x = 540.
  const engine::UiRect rect = login->Find("TapToPlay")->GetComponent<engine::RectWidget>()->ScreenRect(1080, 1920);
  // Bottom centre of the screen, 200 reference pixels up, scaled by 1.5.
  EXPECT_NEAR(rect.min.x, 540 - 225, 1e-3f);
  EXPECT_NEAR(rect.min.y, 300, 1e-3f);

  // A click takes a press and a release, each sent in its own frame at the same point. The count
  // must be 1 after both, so neither event may count as a click by itself.
  for (auto kind : {engine::PointerEvent::Kind::Press, engine::PointerEvent::Kind::Release}) {
    engine::FrameInput input;
    input.screenWidth = 1080;
    input.screenHeight = 1920;
    input.pointerEvents.push_back({kind, rect.Center()});
    m_engine.RunFrame(input);
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTemplateTest, ABrokenTemplateFailsToLoadWithALineNamingTheField) {
  struct Case {
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"UI/Misspelt", "object \"Broken\": field \"RectWidget.sizeDelt\": unknown field"},
      {"UI/WrongType", "object \"Broken/Field\": field \"InputField.characterLimit\": expected an integer, found string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A new recorder for each case, created before the load, keeps the previous case's error out
    // of this count.
    engine::LogRecorder log;
    EXPECT_EQ(engine::Resources::Load<engine::ObjectTemplate>(c.path), nullptr);
    const auto errors = log.Texts(engine::LogLevel::Error);
    // Exactly one error is allowed: a bad field must not set off a chain of follow-up messages.
    // ASSERT also guards the errors[0] accesses below.
    ASSERT_EQ(errors.size(), 1u);
    // The path is passed to Load without an extension, yet the log line must name the .json file
    // that needs editing.
    EXPECT_NE(errors[0].find(std::string(c.path) + ".json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
  }
}

}  // namespace
