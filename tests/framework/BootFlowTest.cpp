#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "framework/PlayerDataModule.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// The shipped boot scene, headless, from the first frame to the login screen.
class BootFlowTest : public FrameworkTest {
 protected:
  // Loads "Boot" and runs frames until the login screen is open (at most `limit`), writing
  // to `timeline` every log line of the flow and, as they first happen, the scene agent's
  // states, the arrival of the race scene and the curtain's first movement.
  void Boot(std::vector<std::string>& timeline, int limit = 120) {
    engine::LogRecorder log;
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Boot"), nullptr);
    std::size_t seenLines = 0;
    bool begun = false, ran = false, loaded = false, moving = false;
    for (int frame = 1; frame <= limit; ++frame) {
      RunFrame();
      const auto lines = log.Texts();
      for (; seenLines < lines.size(); ++seenLines)
        if (lines[seenLines].find(": on") != std::string::npos) timeline.push_back(lines[seenLines]);
      const auto state = GameApp::Scene()->m_agents[0].m_state;
      if (!begun && state == SceneAgent::State::Begin) timeline.push_back("scene agent begins");
      begun = begun || state == SceneAgent::State::Begin;
      if (!ran && state == SceneAgent::State::Run) timeline.push_back("scene agent runs");
      ran = ran || state == SceneAgent::State::Run;
      if (!loaded && engine::World::Current().FindScene("Game")) timeline.push_back("Game loaded");
      loaded = loaded || engine::World::Current().FindScene("Game");
      engine::GameObject* up = GameApp::UI()->Pool()->m_loadingUI->FindChild("Up");
      if (!moving && up->GetTransform().LocalPosition().y > 0.0f) timeline.push_back("curtain opening");
      moving = moving || up->GetTransform().LocalPosition().y > 0.0f;
      if (FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule)) {
        framesToLogin = frame;
        return;
      }
    }
  }
  std::string NameInField() const {
    return GameApp::UI()->Pool()->m_loginUI->FindChild("InputName")->GetComponent<engine::InputField>()->GetText();
  }

  int framesToLogin = 0;
};

TEST_F(BootFlowTest, BootsToTheLoginScreenAndKeepsTheNameAcrossARestart) {
  std::vector<std::string> timeline;
  Boot(timeline);
  ASSERT_GT(framesToLogin, 0) << "the login screen never opened";
  EXPECT_EQ(timeline, (std::vector<std::string>{"0: onEnter", "scene agent begins", "scene agent runs", "Game loaded",
                                                "curtain opening", "1: onEnter", "0: onExit"}));
  // The curtain needs its 0.5 s (30 frames at 60 per second) after the scene is there.
  EXPECT_GE(framesToLogin, 30);

  // The race scene replaced the boot scene; the boot object lives on.
  EXPECT_NE(engine::World::Current().FindScene("Game")->FindRoot("GameController"), nullptr);
  EXPECT_NE(engine::World::Current().DontDestroyOnLoadScene().FindRoot("Boot"), nullptr);
  EXPECT_FALSE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoadingViewModule));
  EXPECT_FALSE(GameApp::UI()->Pool()->m_loadingUI->ActiveSelf());
  EXPECT_EQ(GameApp::UI()->Pool()->m_loginUI->GetParent()->GetName(), "First");

  // The field shows a default name from the first ten rows, already stored.
  const std::string name = NameInField();
  const auto& rows = GameApp::Table()->GetNames_tableModelInstance().GetAllElements();
  ASSERT_GE(rows.size(), 10u) << "no compiled names table: build the tables_data target";
  EXPECT_TRUE(std::any_of(rows.begin(), rows.begin() + 10, [&](const Names_table& row) { return row.name == name; }))
      << name;
  EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerName"), name);
  auto* label = GameApp::UI()->Pool()->m_loginUI->Find("InputName/Text")->GetComponent<engine::Text>();
  EXPECT_EQ(label->GetText(), name);

  // A second run reads the name back from the preferences file.
  RestartEngine();
  engine::PlayerPrefs::SetStorageDirectory(Root() / "prefs");  // nothing kept in memory
  timeline.clear();
  Boot(timeline);
  ASSERT_GT(framesToLogin, 0);
  EXPECT_EQ(NameInField(), name);
}

TEST_F(BootFlowTest, ATypedNameIsWhatTheNextRunShows) {
  std::vector<std::string> timeline;
  Boot(timeline);
  ASSERT_GT(framesToLogin, 0);
  auto* field = GameApp::UI()->Pool()->m_loginUI->FindChild("InputName")->GetComponent<engine::InputField>();
  while (field->Backspace()) {
  }
  field->AppendTyped("Kim 42!");  // the space and the mark are refused
  EXPECT_EQ(field->GetText(), "Kim42");
  RestartEngine();
  engine::PlayerPrefs::SetStorageDirectory(Root() / "prefs");
  timeline.clear();
  Boot(timeline);
  ASSERT_GT(framesToLogin, 0);
  EXPECT_EQ(NameInField(), "Kim42");
}

}  // namespace
