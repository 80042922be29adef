/*
 * Checks the win and fail screens against a real race controller whose sub-controllers only
 * record. Some tests finish a race and open the result screen by hand, without running frames, to
 * look at its title, plates and subscriptions. Others run frames at 60 per second and let the
 * screens and the controller hand over to each other. The fixture listens for the restart message
 * next to the controller, so the tests can tell how often it was sent and whether the match screen
 * was already open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenPosition.h"
#include "framework/FrameworkExpand.h"
#include "framework/LocalMessageName.h"
#include "race/GameController.h"
#include "screens/WinViewModule.h"
#include "tests/race/RaceTestControllers.h"
#include "tests/screens/RaceFieldFixture.h"

namespace {

const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kGrey{0.62f, 0.62f, 0.62f, 0.8f};

// The result screens over a race controller with recording sub-controllers.
class ResultScreensTest : public RaceFieldFixture {
 protected:
  void SetUp() override {
    RaceFieldFixture::SetUp();
    RegisterRecordingControllers();
    // The scene file has to exist before it is loaded by name, and a frame runs before the
    // controller is looked up.
    WriteFile("Scenes/Race.json", RecordingRaceScene());
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Race"), nullptr);
    RunFrame();
    controller = GameController::TheController();
    ASSERT_NE(controller, nullptr);
    win = GameApp::UI()->Pool()->m_winUI.Get();
    fail = GameApp::UI()->Pool()->m_failUI.Get();
    ASSERT_TRUE(win && fail);
    GameApp::Event()->RegisterEvent(Restart(), HandleEvent::Bind<&ResultScreensTest::OnRestart>(this));
  }
  void TearDown() override {
    // The handler is bound to this fixture, so it must come off before the fixture is destroyed,
    // or a later restart would call into a dead object. Binding the same method and object again
    // names the handler to remove.
    GameApp::Event()->UnRegisterEvent(Restart(), HandleEvent::Bind<&ResultScreensTest::OnRestart>(this));
    RaceFieldFixture::TearDown();
  }
  static int Restart() { return static_cast<int>(LocalMessageName::CC_CLICKGAMERESTART_BUTTON); }
  void OnRestart(int, const std::any&) {
    journal.push_back("restart");
    // The order of restart and match screen can only be seen from inside the message, since after
    // the click both have happened.
    matchOpenAtRestart = FrameworkExpand::IsOpened(GameApp::UI(), ViewName::MatchViewModule);
  }
  void Send(LocalMessageName message) { FrameworkExpand::DispatchNow(GameApp::Event(), message); }
  // Sends the start message first, so that the controller ends a race that has begun. No frame
  // runs here, so the controller's delayed result screen does not appear by itself and the caller
  // opens the one it wants.
  void Finish(bool won) {
    Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
    if (won) controller->OnWin(WinType::Default);
    else controller->OnFail(FailType::Default);
  }
  void OpenView(ViewName name) { FrameworkExpand::OpenView(GameApp::UI(), name, {}, UILayers::First); }
  std::string Title() const { return win->Find("Title")->GetComponent<engine::Text>()->GetText(); }
  engine::GameObject* Plate(std::size_t i) const { return win->Find("grid")->Children().at(i).get(); }
  engine::Text* PlateText(std::size_t i, const char* child) const {
    return Plate(i)->FindChild(child)->GetComponent<engine::Text>();
  }
  static engine::Button* TapToPlay(engine::GameObject* screen) {
    return screen->Find("TapToPlay")->GetComponent<engine::Button>();
  }

  GameController* controller = nullptr;
  engine::GameObject* win = nullptr;
  engine::GameObject* fail = nullptr;
  std::vector<std::string> journal;
  // Starts as true, so a restart that never arrives fails the check that expects false.
  bool matchOpenAtRestart = true;
};

TEST_F(ResultScreensTest, TheWinTemplateNumbersEightSlidingPlatesInChildOrder) {
  const auto& plates = win->Find("grid")->Children();
  ASSERT_GE(plates.size(), 8u);
  for (std::size_t i = 0; i < plates.size(); ++i) {
    SCOPED_TRACE("plate " + std::to_string(i));
    EXPECT_NE(Plate(i)->GetComponent<engine::Image>(), nullptr);
    EXPECT_NE(Plate(i)->GetComponent<engine::TweenPosition>(), nullptr);
    EXPECT_NE(Plate(i)->FindChild("Point"), nullptr);
    EXPECT_NE(PlateText(i, "Text"), nullptr);
    // The digits count from one while the children count from zero: child 0 reads 1 and child 7
    // reads 8.
    EXPECT_EQ(PlateText(i, "Number")->GetText(), std::to_string(i + 1));
  }
  EXPECT_EQ(fail->Find("Title"), nullptr);
  EXPECT_NE(TapToPlay(fail), nullptr);
}

TEST_F(ResultScreensTest, TheTitleReadsWinOnlyForPlacesOneToThreeOfAWonRace) {
  MakeField(6);
  struct Case {
    int place;
    bool won;
    const char* title;
  };
  // Places 3 and 4 lie on either side of the limit. The two failed cases have a place that would
  // win, which shows that the place alone does not decide the title.
  for (const Case& c : {Case{1, true, "Win"}, Case{3, true, "Win"}, Case{4, true, "Fail"}, Case{6, true, "Fail"},
                        Case{1, false, "Fail"}, Case{2, false, "Fail"}}) {
    SCOPED_TRACE("place " + std::to_string(c.place) + (c.won ? " won" : " failed"));
    controller->OnReset();
    std::vector<BaseCharacter*> order(riders.begin() + 1, riders.end());
    // The order holds the five opponents here, so place 3 gives Npc1, Npc2, Player, Npc3 and so
    // on, and place 6 inserts at the end.
    order.insert(order.begin() + (c.place - 1), player);
    Rank(order);
    Finish(c.won);
    OpenView(ViewName::WinViewModule);
    EXPECT_EQ(Title(), c.title);
    // Closed so that the next case fills the title through a fresh opening.
    FrameworkExpand::CloseView(GameApp::UI(), ViewName::WinViewModule);
  }
}

TEST_F(ResultScreensTest, PlatesShowTheFinalOrderThePlayerInWhiteOnItsColour) {
  MakeField(6);
  // The player is second and Npc2 leads, so a screen that listed riders in creation order would
  // put the wrong name on plate 0.
  Rank({riders[2], riders[0], riders[1], riders[3], riders[4], riders[5]});
  Finish(true);
  OpenView(ViewName::WinViewModule);
  EXPECT_EQ(Title(), "Win");
  EXPECT_EQ(PlateText(0, "Text")->GetText(), "Npc2");
  EXPECT_EQ(PlateText(0, "Text")->GetColor(), SkinColor(*riders[2]));
  EXPECT_EQ(PlateText(0, "Number")->GetColor(), SkinColor(*riders[2]));
  EXPECT_EQ(Plate(0)->GetComponent<engine::Image>()->GetColor(), kGrey);
  EXPECT_FALSE(Plate(0)->FindChild("Point")->ActiveSelf());
  EXPECT_EQ(PlateText(1, "Text")->GetText(), "Player");
  EXPECT_EQ(PlateText(1, "Text")->GetColor(), kWhite);
  EXPECT_EQ(PlateText(1, "Number")->GetColor(), kWhite);
  EXPECT_EQ(PlateText(1, "Number")->GetText(), "2");  // the template's digits stand
  EXPECT_EQ(Plate(1)->GetComponent<engine::Image>()->GetColor(), SkinColor(*riders[0]));
  EXPECT_TRUE(Plate(1)->FindChild("Point")->ActiveSelf());
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(Plate(i)->ActiveSelf());
    EXPECT_TRUE(Plate(i)->GetComponent<engine::TweenPosition>()->IsEnabled());
  }
  EXPECT_FALSE(Plate(6)->ActiveSelf());
  EXPECT_FALSE(Plate(7)->ActiveSelf());
}

TEST_F(ResultScreensTest, EqualRankingsKeepTheRosterOrder) {
  MakeField(4);
  // Sets the rankings directly and leaves the fixture's ranking list in creation order. With
  // rankings 2, 2, 2, 1 the last rider must move to the front while the three tied ones stay as
  // they were.
  for (BaseCharacter* rider : riders) rider->SetRanking(2);
  riders[3]->SetRanking(1);
  Finish(true);
  OpenView(ViewName::WinViewModule);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 4; ++i) names.push_back(PlateText(i, "Text")->GetText());
  EXPECT_EQ(names, (std::vector<std::string>{"Npc3", "Player", "Npc1", "Npc2"}));
}

// Race after race through both result screens: each tap sends one restart before the match screen
// opens, and no subscription is doubled.
TEST_F(ResultScreensTest, TapToPlaySendsOneRestartThenOpensTheMatchScreen) {
  MakeField(6);
  engine::LogRecorder log;
  for (int race = 0; race < 6; ++race) {
    SCOPED_TRACE("race " + std::to_string(race));
    // Even races are won and odd ones failed, so each screen is opened again after the other has
    // been used.
    const bool won = race % 2 == 0;
    const ViewName result = won ? ViewName::WinViewModule : ViewName::FailViewModule;
    engine::GameObject* screen = won ? win : fail;
    Finish(won);
    OpenView(result);
    OpenView(result);  // opened twice: still one subscription
    EXPECT_EQ(TapToPlay(screen)->OnClick().ListenerCount(), 1u);
    journal.clear();
    log.Clear();
    // Set back to true before each tap, or the false left by the previous race would pass the
    // check without a new restart.
    matchOpenAtRestart = true;
    TapToPlay(screen)->Click();
    EXPECT_EQ(journal, std::vector<std::string>{"restart"});
    EXPECT_FALSE(matchOpenAtRestart);
    EXPECT_TRUE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::MatchViewModule));
    EXPECT_FALSE(FrameworkExpand::IsOpened(GameApp::UI(), result));
    EXPECT_EQ(TapToPlay(screen)->OnClick().ListenerCount(), 0u);
    // The log was cleared just before the click, so the tap must be its first line and the reset
    // must come after it.
    EXPECT_EQ(log.IndexOf("OnClickTapToPlayButton"), 0);
    EXPECT_GE(log.IndexOf("gameController.OnReset"), 1);
    EXPECT_EQ(controller->GetState(), GameState::Idle);
    // The race controller's own handler and the test's.
    EXPECT_EQ(GameApp::Event()->HandlerCount(Restart()), 2u);
    // The same counts are expected after each race, so a handler left behind by one would show up
    // in the next.
    EXPECT_EQ(GameApp::Event()->HandlerCount(static_cast<int>(LocalMessageName::CC_CLICKGAMESTART_BUTTON)), 1u);
    // Closed so that the next race has to open the match screen itself.
    FrameworkExpand::CloseView(GameApp::UI(), ViewName::MatchViewModule);
  }
}

// One whole loop through the real screens, ticked by the engine's frames: login, match, HUD with
// its countdown, the race controller's result screen, and the restart into the next match.
TEST_F(ResultScreensTest, TheScreensCarryARaceFromLoginToTheNextMatch) {
  MakeField(6);
  engine::LogRecorder log;
  auto opened = [](ViewName name) { return FrameworkExpand::IsOpened(GameApp::UI(), name); };
  // The engine's frame, then the application root's tick of the services, as the boot component does.
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      RunFrame(1.0f / 60.0f);
      App()->OnUpdate();
    }
  };
  OpenView(ViewName::LoginViewModule);
  GameApp::UI()->Pool()->m_loginUI->Find("TapToPlay")->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(opened(ViewName::MatchViewModule));
  EXPECT_FALSE(opened(ViewName::LoginViewModule));
  EXPECT_EQ(createdFields, 1);
  // 119 frames are about 1.98 s, just short of the match screen's two seconds. The two frames that
  // follow bring it to about 2.02 s, which leaves room for rounding.
  frames(119);
  EXPECT_TRUE(opened(ViewName::MatchViewModule));
  frames(2);
  EXPECT_FALSE(opened(ViewName::MatchViewModule));
  ASSERT_TRUE(opened(ViewName::LevelViewModule));
  EXPECT_EQ(controller->GetState(), GameState::Idle);
  // 181 frames are about 3.02 s, just past the HUD's three-second countdown, whose end starts the
  // race.
  frames(181);
  EXPECT_EQ(controller->GetState(), GameState::Run);
  controller->OnWin(WinType::Default);
  frames(130);  // the controller opens the result screen 2 s after the finish
  EXPECT_FALSE(opened(ViewName::LevelViewModule));
  ASSERT_TRUE(opened(ViewName::WinViewModule));
  EXPECT_EQ(Title(), "Win");
  TapToPlay(win)->Click();
  EXPECT_EQ(journal, std::vector<std::string>{"restart"});
  EXPECT_TRUE(opened(ViewName::MatchViewModule));
  // Each opening of the match screen asks for a new field of riders, and this is the second.
  EXPECT_EQ(createdFields, 2);
  EXPECT_EQ(controller->GetState(), GameState::Idle);
  const std::vector<const char*> order = {"OnClickTapToPlayButton", "gameController.state = GameState.Run",
                                          "gameController.state = GameState.Win", "OnClickTapToPlayButton",
                                          "gameController.OnReset"};
  int at = -1;
  for (const char* line : order) {
    // Each search starts after the previous hit, so the lines must come in this order with others
    // allowed between them. This is also how the second tap is told from the first.
    at = log.IndexOf(line, at + 1);
    EXPECT_GE(at, 0) << line;
  }
}

// The race ends and, before its result screen is due, a restart comes through a result screen's
// tap-to-play: the pending result routine of the old race must not close the new race's HUD
// nor open its screen over the new race, frame after frame through match screen and countdown.
TEST_F(ResultScreensTest, APendingResultOfTheOldRaceNeverOpensOverTheNewOne) {
  MakeField(6);
  auto opened = [](ViewName name) { return FrameworkExpand::IsOpened(GameApp::UI(), name); };
  auto frame = [&] {
    RunFrame(1.0f / 60.0f);
    App()->OnUpdate();
  };
  // Both outcomes are run because their result screens fall due after different delays.
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won, its screen due 2 s later" : "failed, its screen due 1 s later");
    controller->OnReset();
    OpenView(ViewName::MatchViewModule);
    // About 2.02 s for the match screen and 3.02 s for the countdown, each a frame over its
    // length.
    for (int i = 0; i < 121 + 181; ++i) frame();  // the match screen, then the HUD's countdown
    ASSERT_EQ(controller->GetState(), GameState::Run);
    ASSERT_TRUE(opened(ViewName::LevelViewModule));
    if (won) controller->OnWin(WinType::Default);
    else controller->OnFail(FailType::Default);
    // Stops short of the shorter delay of 1 s, leaving about 0.5 s to go after a fail and 1.5 s
    // after a win.
    for (int i = 0; i < 30; ++i) frame();  // half a second: the result still pending
    ASSERT_FALSE(opened(ViewName::WinViewModule) || opened(ViewName::FailViewModule));
    // A result screen standing from before, tapped: restart, match screen.
    OpenView(ViewName::FailViewModule);
    TapToPlay(fail)->Click();
    ASSERT_TRUE(opened(ViewName::MatchViewModule));
    EXPECT_EQ(controller->GetState(), GameState::Idle);
    bool hudOpened = false;
    // The 271 frames last about 4.5 s, well past either remaining delay. The last 150 are 2.5 s of
    // a three-second countdown, so the new race must not have started yet.
    for (int i = 0; i < 121 + 150; ++i) {  // past the old result's due time, into the new countdown
      frame();
      SCOPED_TRACE("frame " + std::to_string(i));
      ASSERT_FALSE(opened(ViewName::WinViewModule));
      ASSERT_FALSE(opened(ViewName::FailViewModule));
      // Compares with the frame before: the HUD may be absent while the match screen shows, but
      // once seen open it has to stay open.
      ASSERT_FALSE(hudOpened && !opened(ViewName::LevelViewModule)) << "the HUD was closed under the new race";
      hudOpened = opened(ViewName::LevelViewModule);
    }
    EXPECT_TRUE(hudOpened);
    EXPECT_EQ(controller->GetState(), GameState::Idle) << "the new countdown still runs";
    // The countdown is still running, so its HUD is closed before the next outcome opens its own.
    FrameworkExpand::CloseView(GameApp::UI(), ViewName::LevelViewModule);
  }
}

}  // namespace
