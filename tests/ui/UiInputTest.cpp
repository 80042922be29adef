/*
 * Drives pointer and keyboard input through whole frames and checks which button clicks and which
 * field receives the text. Each button made by NewButton appends its name to one shared list, so a
 * test reads both who was clicked and in what order. Taps are given in screen pixels, with y
 * growing upwards. Several tests carry state on from step to step, so their steps can't be
 * reordered freely.
 */
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"

namespace {

using Kind = engine::PointerEvent::Kind;

class UiInputTest : public UiTestScene {
 protected:
  // A button with an image, logging its clicks by name.
  engine::Button* NewButton(const std::string& name, glm::vec2 min, glm::vec2 size, engine::GameObject* parent = nullptr) {
    engine::GameObject* object = WidgetAt(name, min, size, parent);
    object->AddComponent<engine::Image>();
    auto* button = object->AddComponent<engine::Button>();
    // The name is captured by value, because the listener outlives this call.
    button->OnClick().AddListener(engine::Delegate<void()>::FromCallable([this, name] { m_clicks.push_back(name); }));
    return button;
  }
  // Uses the fixture's current screen size, so a test that changes it must do so before asking.
  glm::vec2 CentreOnScreen(const engine::Component* widget) const {
    return widget->GetComponent<engine::RectWidget>()->ScreenRect(m_screenWidth, m_screenHeight).Center();
  }

  std::vector<std::string> m_clicks;
};

TEST_F(UiInputTest, ATapClicksTheButtonUnderItAndNoOther) {
  NewButton("Left", {100, 100}, {200, 100});
  NewButton("Right", {400, 100}, {200, 100});
  Tap({450, 150});
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Right"}));
  Tap({350, 150});  // between them
  Tap({150, 99});   // just below the left one
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Right"}));
  // The lower and left edges count as inside: the rectangle starts at (100, 100), while y 99 above
  // was a miss.
  Tap({100, 100});  // its bottom-left corner belongs to it
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Right", "Left"}));
}

TEST_F(UiInputTest, PressAndReleaseMustBothLandOnTheSameButton) {
  NewButton("Left", {100, 100}, {200, 100});
  NewButton("Right", {400, 100}, {200, 100});
  // Neither button may click: the first gesture starts on Left and ends on Right, the second
  // starts on empty ground and ends on Left.
  Frame(Pointer(Kind::Press, {150, 150}));
  Frame(Pointer(Kind::Move, {450, 150}));
  Frame(Pointer(Kind::Release, {450, 150}));
  Frame(Pointer(Kind::Press, {10, 10}));
  Frame(Pointer(Kind::Release, {150, 150}));
  EXPECT_TRUE(m_clicks.empty());

  // Held across frames and back over the button before the release: a click.
  Frame(Pointer(Kind::Press, {150, 150}));
  Frame(Pointer(Kind::Move, {10, 10}));
  Frame(Pointer(Kind::Release, {160, 160}));
  // Pressed and released within one frame.
  engine::FrameInput quick;
  // Both events arrive in one frame's list, so they have to be handled one by one and in order;
  // looking just at the pointer's last state would lose the press.
  quick.pointerEvents = {{Kind::Press, {450, 150}}, {Kind::Release, {450, 150}}};
  Frame(quick);
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Left", "Right"}));
}

TEST_F(UiInputTest, TheTopmostWidgetTakesTheTap) {
  // Later siblings are drawn over earlier ones.
  NewButton("Under", {100, 100}, {300, 300});
  NewButton("Over", {200, 200}, {300, 300});
  // (300, 300) lies in both squares and (150, 150) in Under alone.
  Tap({300, 300});
  Tap({150, 150});
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Over", "Under"}));
  m_clicks.clear();

  // A root with a higher sort order is over this one, though it came first... and one with a
  // lower order is under it, though it came later.
  engine::GameObject* popup = NewRoot("Popup", 5);
  engine::GameObject* background = NewRoot("Background", -1);
  NewButton("Popup", {0, 0}, {720, 250}, popup);
  NewButton("Background", {0, 0}, {720, 1280}, background);
  // The popup's button ends at y 250, so the tap at 240 is its own and the one at 300 falls
  // through to Over. At (600, 900) nothing but the background is left.
  Tap({300, 240});
  Tap({300, 300});
  Tap({600, 900});
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Popup", "Over", "Background"}));
  m_clicks.clear();

  // A panel without a button swallows the tap; a label on a button passes it to the button.
  engine::GameObject* panel = WidgetAt("Panel", {0, 1000}, {720, 100});
  panel->AddComponent<engine::Image>();
  engine::Button* labelled = NewButton("Labelled", {0, 1100}, {720, 100});
  engine::GameObject* label = Widget("Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, &labelled->GetGameObject());
  // Made a target explicitly, so that the label, stretched over its parent, is itself in the tap's
  // way and the click has to find the button above it in the hierarchy.
  label->AddComponent<engine::Text>()->SetRaycastTarget(true);
  Tap({600, 900});
  // The background's button also lies under this point, so a missing "Background" in the list
  // shows that the panel stopped the tap.
  Tap({360, 1050});
  Tap({360, 1150});
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Background", "Labelled"}));
}

TEST_F(UiInputTest, HiddenOrInactiveWidgetsNeverReceiveATap) {
  engine::Button* under = NewButton("Under", {100, 100}, {300, 300});
  engine::Button* over = NewButton("Over", {100, 100}, {300, 300});

  over->GetGameObject().SetActive(false);
  Tap({200, 200});
  over->GetGameObject().SetActive(true);
  // With the button disabled and the image no longer a target, nothing on this object takes the
  // tap, although it is active.
  over->SetEnabled(false);
  over->GetComponent<engine::Image>()->SetRaycastTarget(false);
  Tap({200, 200});
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Under", "Under"}));

  // Not interactable: it still covers the one below, but does not click.
  over->SetEnabled(true);
  over->SetInteractable(false);
  Tap({200, 200});
  // Hidden between press and release: no click.
  over->SetInteractable(true);
  Frame(Pointer(Kind::Press, {200, 200}));
  // The release now lands on Under, which was not the one pressed. Over stays inactive from here
  // on, so the later taps and the last press would reach Under if its canvas let them.
  over->GetGameObject().SetActive(false);
  Frame(Pointer(Kind::Release, {200, 200}));
  // A whole canvas switched off.
  m_canvas->SetActive(false);
  Tap({200, 200});
  m_canvas->SetActive(true);
  m_root->SetEnabled(false);
  Tap({200, 200});
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Under", "Under"}));

  // Destroyed between press and release: nothing is reached.
  m_root->SetEnabled(true);
  Frame(Pointer(Kind::Press, {200, 200}));
  // The pressed button is freed while the pointer is down, so the release must not go through a
  // plain pointer remembered from the press.
  engine::GameObject::DestroyImmediate(&under->GetGameObject());
  Frame(Pointer(Kind::Release, {200, 200}));
  EXPECT_EQ(m_clicks.size(), 2u);
}

TEST_F(UiInputTest, ATapAtAButtonsScreenRectangleClicksItOnAnyScreen) {
  // The rectangle given here doesn't matter, as the setters below replace the whole placement.
  engine::Button* play = NewButton("TapToPlay", {0, 0}, {0, 0});
  auto* rect = play->GetComponent<engine::RectWidget>();
  rect->SetAnchorMin({0.5f, 0});
  rect->SetAnchorMax({0.5f, 0});
  rect->SetPivot({0.5f, 0});
  rect->SetSizeDelta({300, 120});
  rect->SetAnchoredPosition({0, 200});
  m_root->SetMatchWidthOrHeight(1.0f);
  struct Screen {
    int width;
    int height;
  };
  // With the height matched the scales are 1, 1.875, 0.5625 and 0.5625. On 1080 by 2400 the button
  // starts at (540 - 150 * 1.875, 200 * 1.875) = (258.75, 375).
  for (const Screen screen : {Screen{720, 1280}, Screen{1080, 2400}, Screen{1280, 720}, Screen{405, 720}}) {
    m_screenWidth = screen.width;
    m_screenHeight = screen.height;
    const engine::UiRect onScreen = rect->ScreenRect(screen.width, screen.height);
    const engine::UiInput::Hit hit = engine::UiInput::HitTest(m_engine.GetWorld(), onScreen.Center(), screen.width, screen.height);
    EXPECT_EQ(hit.button, play);
    Tap(CentreOnScreen(play));
    // One pixel outside the corner has to miss, so the four screens add one click each, four in
    // total.
    Tap(onScreen.min - glm::vec2(1, 1));
  }
  EXPECT_EQ(m_clicks.size(), 4u);
}

TEST_F(UiInputTest, APressFocusesAFieldThatThenTakesTheTypingUntilAPressElsewhere) {
  engine::GameObject* name = WidgetAt("InputName", {100, 600}, {520, 80});
  name->AddComponent<engine::Image>();
  auto* field = name->AddComponent<engine::InputField>();
  field->SetContentType(engine::InputField::ContentType::Alphanumeric);
  std::vector<std::string> changes;
  field->OnValueChanged().AddListener(
      engine::Delegate<void(const std::string&)>::FromCallable([&](const std::string& text) { changes.push_back(text); }));

  // Nothing has focus yet, so the typing goes nowhere.
  Type("x");
  EXPECT_EQ(field->GetText(), "");
  Tap({300, 640});
  EXPECT_TRUE(field->IsFocused());
  for (const char* typed : {"B", "o", "b", "7", "!"}) Type(typed);
  PressKey(engine::KeyCode::Backspace);
  Type("Юля");
  // The "!" is not alphanumeric and leaves no entry, while the backspace reports "Bob" again.
  // Letters outside ASCII are accepted, and a word typed in one go reports a change for each
  // character.
  EXPECT_EQ(changes, (std::vector<std::string>{"B", "Bo", "Bob", "Bob7", "Bob", "BobЮ", "BobЮл", "BobЮля"}));

  // The caret moves by a whole character, not by a byte: "я" takes two bytes in UTF-8, and the "2"
  // must land before both.
  PressKey(engine::KeyCode::LeftArrow);
  Type("2");
  EXPECT_EQ(field->GetText(), "BobЮл2я");

  NewButton("TapToPlay", {200, 200}, {300, 100});
  Tap({300, 250});
  EXPECT_FALSE(field->IsFocused());
  // The tap that takes the focus away still clicks the button it lands on.
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"TapToPlay"}));
  Type("zzz");
  EXPECT_EQ(field->GetText(), "BobЮл2я");

  Tap({300, 640});
  PressKey(engine::KeyCode::Return);
  EXPECT_FALSE(field->IsFocused());
  field->SetInteractable(false);
  Tap({300, 640});
  EXPECT_FALSE(field->IsFocused());
}

// A screen may close itself from its own listener, at once: the click or the typing that called
// the listener must not go on reading the button or the field it freed.
TEST_F(UiInputTest, ListenersMayDestroyTheirWidgetAtOnce) {
  engine::Button* close = NewButton("Close", {100, 100}, {200, 100});
  // The Ref compares equal to null once its object is destroyed, which lets the test check the
  // destruction without touching the freed button.
  engine::Ref<engine::GameObject> closeObject(&close->GetGameObject());
  close->OnClick().AddListener(engine::Delegate<void()>::FromCallable(
      [closeObject] { engine::GameObject::DestroyImmediate(closeObject.Get()); }));
  close->OnClick().AddListener(engine::Delegate<void()>::FromCallable([this] { m_clicks.push_back("second"); }));
  Tap({200, 150});
  EXPECT_EQ(closeObject, nullptr);
  // Listeners run in the order they were added: the logging one from NewButton, the one that
  // destroys the button, then this last one, which must still run after the button is gone.
  EXPECT_EQ(m_clicks, (std::vector<std::string>{"Close", "second"}));

  engine::GameObject* name = WidgetAt("InputName", {100, 600}, {520, 80});
  name->AddComponent<engine::Image>();
  auto* field = name->AddComponent<engine::InputField>();
  engine::Ref<engine::GameObject> fieldObject(name);
  std::vector<std::string> changes;
  field->OnValueChanged().AddListener(engine::Delegate<void(const std::string&)>::FromCallable(
      [&changes, fieldObject](const std::string& text) {
        changes.push_back(text);
        engine::GameObject::DestroyImmediate(fieldObject.Get());
      }));
  Tap({300, 640});
  // Fatal on failure: without focus nothing would be typed, and front() below would be called on
  // an empty list.
  ASSERT_TRUE(field->IsFocused());
  // The first character already calls the listener and frees the field, with "bc" still to come.
  // From here on the raw pointer dangles, so the checks use the Ref and the static Focused().
  Type("abc");
  EXPECT_EQ(fieldObject, nullptr);
  EXPECT_EQ(engine::InputField::Focused(), nullptr);
  EXPECT_EQ(changes.front(), "a");
}

}  // namespace
