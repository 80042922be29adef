#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/LogRecorder.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectWidget.h"
#include "framework/FrameworkExpand.h"
#include "framework/PlayerDataModule.h"
#include "screens/LoginViewModule.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// Stands in for the match screen: notes whether the login screen was still open when it opened.
class MatchStandIn : public IViewModule {
 public:
  int GetName() const override { return static_cast<int>(ViewName::MatchViewModule); }
  engine::GameObject* OnCreate() override {
    engine::GameObject* root = engine::GameObject::Create("Match");
    root->AddComponent<engine::RectWidget>();
    return root;
  }
  void OnOpen(const std::any&) override {
    ++opened;
    // Sampled during the open call itself: once the click has returned the login screen is closed,
    // and the order of the two steps can no longer be seen.
    loginOpenMeanwhile = FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule);
  }
  void OnUpdate(float, float) override {}
  void OnClose() override {}
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

  int opened = 0;
  bool loginOpenMeanwhile = false;
};

class LoginViewModuleTest : public FrameworkTest {
 protected:
  void SetUp() override {
    std::vector<std::string> names;
    // The two halves of the table carry different prefixes, so a test can tell which half a name
    // came from: Default3 passes as a first name, Opponent3 does not.
    for (int i = 0; i < 10; ++i) names.push_back("Default" + std::to_string(i));
    for (int i = 0; i < 10; ++i) names.push_back("Opponent" + std::to_string(i));
    WriteNamesTable(names);
    LoadServices();
    engine::GameObject* root = GameApp::UI()->Pool()->m_loginUI.Get();
    field = root->FindChild("InputName")->GetComponent<engine::InputField>();
    button = root->FindChild("TapToPlay")->GetComponent<engine::Button>();
    match = std::make_shared<MatchStandIn>();
    GameApp::UI()->RegisterViewModule(std::make_shared<ViewModuleData>(match));
  }
  void Open() { FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoginViewModule, {}, UILayers::First); }
  void Close() { FrameworkExpand::CloseView(GameApp::UI(), ViewName::LoginViewModule); }
  static std::string Stored() { return engine::PlayerPrefs::GetString("PlayerName"); }
  // A search limited to position 0 matches only at the start of a line, so a line that merely
  // mentions the handler further in is not counted.
  std::vector<std::string> EditLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log.Texts())
      if (line.rfind("OnInputNameChanged", 0) == 0) lines.push_back(line);
    return lines;
  }

  engine::InputField* field = nullptr;
  engine::Button* button = nullptr;
  std::shared_ptr<MatchStandIn> match;
  engine::LogRecorder log;
};

TEST_F(LoginViewModuleTest, FirstOpeningShowsAStoredDefaultName) {
  // With a name already stored, the opening would show that one and the default would go untested.
  ASSERT_FALSE(engine::PlayerPrefs::HasKey("PlayerName"));
  Open();
  EXPECT_EQ(field->GetText().rfind("Default", 0), 0u) << field->GetText();
  EXPECT_EQ(Stored(), field->GetText());
  EXPECT_TRUE(EditLines().empty());  // filling the field is not an edit
  EXPECT_EQ(field->GetContentType(), engine::InputField::ContentType::Alphanumeric);
}

TEST_F(LoginViewModuleTest, EveryTypedCharacterIsStored) {
  Open();
  // Removes the default name so that typing starts from nothing. The log is cleared afterwards, so
  // whatever this call logs stays out of the count.
  field->SetText("");
  log.Clear();
  std::vector<std::string> stored;
  for (const char* typed : {"B", "o", "b", "7"}) {
    field->AppendTyped(typed);
    // Read after each character, so a name stored only when editing ends would fail here.
    stored.push_back(Stored());
  }
  EXPECT_EQ(stored, (std::vector<std::string>{"B", "Bo", "Bob", "Bob7"}));
  EXPECT_EQ(EditLines(), (std::vector<std::string>{"OnInputNameChanged = B", "OnInputNameChanged = Bo",
                                                   "OnInputNameChanged = Bob", "OnInputNameChanged = Bob7"}));
  field->AppendTyped("-. _");  // refused
  EXPECT_EQ(field->GetText(), "Bob7");
}

TEST_F(LoginViewModuleTest, ClearingTheFieldKeepsTheStoredName) {
  Open();
  field->SetText("Zed");
  field->SetText("");
  EXPECT_EQ(field->GetText(), "");
  EXPECT_EQ(Stored(), "Zed");
  Close();
  Open();
  EXPECT_EQ(field->GetText(), "Zed");
}

TEST_F(LoginViewModuleTest, TapToPlayOpensTheMatchScreenThenCloses) {
  Open();
  button->Click();
  EXPECT_EQ(match->opened, 1);
  EXPECT_TRUE(match->loginOpenMeanwhile);
  EXPECT_FALSE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule));
  EXPECT_TRUE(log.Contains("OnClickTapToPlayButton"));
  button->Click();  // closed: no longer subscribed
  EXPECT_EQ(match->opened, 1);
  // The log was not cleared since the opening, so this covers both the opening and typing into the
  // closed screen.
  field->AppendTyped("x");
  EXPECT_TRUE(EditLines().empty());
}

TEST_F(LoginViewModuleTest, ClosingBeforeTheFirstOpeningIsHarmless) {
  Close();
  FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule);
  GameApp::UI()->CloseAllView();
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty());
  Open();
  field->AppendTyped("Q");
  EXPECT_EQ(EditLines().size(), 1u);
}

TEST_F(LoginViewModuleTest, OpeningTwiceDoesNotDoubleTheSubscriptions) {
  Open();
  Open();
  log.Clear();
  field->AppendTyped("Y");
  EXPECT_EQ(EditLines().size(), 1u);
  button->Click();
  EXPECT_EQ(match->opened, 1);
  int taps = 0;
  // The comparison adds 1 for a line that matches whole and 0 otherwise.
  for (const auto& line : log.Texts()) taps += line == "OnClickTapToPlayButton";
  EXPECT_EQ(taps, 1);
}

}  // namespace
