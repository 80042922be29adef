/*
 * Compares what the match screen and the level HUD show with the live roster of the loaded "Game"
 * scene. The fixture loads the scene, runs one frame, and only then fetches the controller and
 * roster that the test reads. The test steps the UI by hand with OnUpdate, so the way from the
 * match screen to the running race needs no real waiting.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "race/GameController.h"
#include "race/RoleController.h"
#include "screens/RaceField.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// The screens over the shipped race scene and its real roster.
class ShippedRaceScreensTest : public FrameworkTest {
 protected:
  void SetUp() override {
    LoadServices();
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Game"), nullptr);
    RunFrame(0.02f);
    controller = GameController::TheController();
    ASSERT_NE(controller, nullptr);
    roster = controller->GetRoleController();
    ASSERT_NE(roster, nullptr);
  }
  static engine::Text* TextAt(engine::GameObject* root, const std::string& path) {
    return root->Find(path)->GetComponent<engine::Text>();
  }
  static engine::Color SkinColor(const BaseCharacter& rider) { return RaceField::UiColor(rider); }

  GameController* controller = nullptr;
  RoleController* roster = nullptr;
};

TEST_F(ShippedRaceScreensTest, TheMatchScreenListsTheRostersNewFieldAndTheHudItsRanking) {
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::MatchViewModule, {}, UILayers::First);
  ASSERT_GE(roster->m_allCharacters.size(), 6u);
  engine::GameObject* match = GameApp::UI()->Pool()->m_matchUI.Get();
  const BaseCharacter& player = *roster->m_allCharacters[0];
  EXPECT_EQ(&player, roster->m_player.Get());
  EXPECT_EQ(TextAt(match, "grid/0/Text")->GetText(), player.m_data.m_name);
  EXPECT_EQ(TextAt(match, "grid/0/Text")->GetColor(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(match->Find("grid/0")->GetComponent<engine::Image>()->GetColor(), SkinColor(player));
  // Plate 0 was checked above. With the 6 riders asserted earlier this covers at least plates 1 to
  // 5, and it stops after plate 7 in a larger field.
  for (std::size_t i = 1; i < roster->m_allCharacters.size() && i < 8; ++i) {
    SCOPED_TRACE("plate " + std::to_string(i));
    const BaseCharacter& rider = *roster->m_allCharacters[i];
    EXPECT_EQ(TextAt(match, "grid/" + std::to_string(i) + "/Text")->GetText(), rider.m_data.m_name);
    EXPECT_EQ(TextAt(match, "grid/" + std::to_string(i) + "/Text")->GetColor(), SkinColor(rider));
    EXPECT_NE(SkinColor(rider), SkinColor(player));
  }
  // The level view must be open after these 2 seconds of UI time, and the race running after 3
  // more.
  GameApp::UI()->OnUpdate(2.0f, 2.0f);
  ASSERT_TRUE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LevelViewModule));
  GameApp::UI()->OnUpdate(3.0f, 3.0f);
  EXPECT_EQ(controller->GetState(), GameState::Run);
  RunFrame(0.02f);  // the roster ranks in the frame's late step
  // The HUD updates after the frame, since the ranking it must show is made there.
  GameApp::UI()->OnUpdate(0.02f, 0.02f);
  engine::GameObject* hud = GameApp::UI()->Pool()->m_levelUI.Get();
  ASSERT_GE(roster->m_allCharactersByRanking.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(TextAt(hud, "grid/" + std::to_string(i) + "/Text")->GetText(),
              roster->m_allCharactersByRanking[i]->m_data.m_name);
  // Rows 0 to 2 hold the top three, so row 3 is active for a player ranked 4 and inactive for one
  // ranked 3.
  EXPECT_EQ(hud->Find("grid/3")->ActiveSelf(), roster->m_player->GetRanking() >= 4);
}

}  // namespace
