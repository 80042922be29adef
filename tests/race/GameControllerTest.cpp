/*
 * Runs a race controller inside a scene loaded from JSON and checks what reaches its
 * sub-controllers, the log and the screens. The fixture registers recording sub-controllers and
 * three journal screens, then LoadRace loads the scene and runs the frame in which set-up happens;
 * controller is null until then. Tests act through messages or direct calls and read two separate
 * journals: ControllerJournal for the sub-controllers and screens for the views. Waiting times are
 * counted in frames of fixed length, so the tests depend on simulated time and not on a clock.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "race/GameController.h"
#include "tests/framework/FrameworkTest.h"
#include "tests/race/RaceTestControllers.h"

namespace {

// A screen that writes its openings and closings, with the scaled game time, to a journal.
class JournalScreen : public IViewModule {
 public:
  // The journal is held by reference, so the three screens write to the fixture's one vector and
  // their entries stay in the order in which they happened.
  JournalScreen(ViewName name, std::string label, std::vector<std::string>& journal)
      : m_name(name), m_label(std::move(label)), m_journal(journal) {}
  int GetName() const override { return static_cast<int>(m_name); }
  engine::GameObject* OnCreate() override {
    engine::GameObject* root = engine::GameObject::Create(m_label);
    engine::GameObject::DontDestroyOnLoad(root);
    return root;
  }
  // The suffix appears only when the argument holds a value. The result tests expect plain "open
  // win" and "open fail", so they also check that those screens are opened without data.
  void OnOpen(const std::any& data) override {
    m_journal.push_back("open " + m_label + (data.has_value() ? " with data" : ""));
  }
  void OnUpdate(float, float) override {}
  void OnClose() override { m_journal.push_back("close " + m_label); }
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  ViewName m_name;
  std::string m_label;
  std::vector<std::string>& m_journal;
};

class GameControllerTest : public FrameworkTest {
 protected:
  // The recording component types must be registered before the race scene is loaded, because the
  // scene refers to components by type name. The journal is reached through a function and not
  // owned by the fixture, so entries of an earlier test are cleared here.
  GameControllerTest() {
    RegisterRecordingControllers();
    ControllerJournal().clear();
    LoadServices();
    for (auto [name, label] : {std::pair{ViewName::LevelViewModule, "hud"}, std::pair{ViewName::WinViewModule, "win"},
                               std::pair{ViewName::FailViewModule, "fail"}})
      GameApp::UI()->RegisterViewModule(
          std::make_shared<ViewModuleData>(std::make_shared<JournalScreen>(name, label, screens)));
    // LoadScene("Race") in LoadRace finds the scene under this path.
    WriteFile("Scenes/Race.json", RecordingRaceScene());
  }

  // Loads the race scene and runs its first frame, in which the controller sets up.
  void LoadRace() {
    // A failed ASSERT leaves only this helper, not the test that called it. The tests therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, which stops them before they use a null
    // controller.
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Race"), nullptr);
    engine::GameObject* root = engine::World::Current().ActiveScene()->FindRoot("GameController");
    ASSERT_NE(root, nullptr);
    controller = root->GetComponent<GameController>();
    ASSERT_NE(controller, nullptr);
    RunFrame();
  }

  // The journal of what `action` made the sub-controllers do.
  std::vector<std::string> Calls(const std::function<void()>& action) {
    // Clearing first limits the result to what the action caused. The journal is returned by
    // value, so calls made later do not change a result already taken.
    ControllerJournal().clear();
    action();
    return ControllerJournal();
  }

  // The tests look at the journal and the state right after sending, so they depend on the
  // handlers having run when this returns.
  void Send(LocalMessageName message) { FrameworkExpand::DispatchNow(GameApp::Event(), message); }

  // The race HUD is open, as it is while a race runs.
  void OpenHud() {
    // The HUD's own opening is cleared from the journal, so a later result change reads as exactly
    // "close hud" followed by the result screen.
    FrameworkExpand::OpenView(GameApp::UI(), ViewName::LevelViewModule, {}, UILayers::First);
    screens.clear();
  }

  // Not owned: the component belongs to the scene's object, and the pointer must not be used once
  // that object is destroyed.
  GameController* controller = nullptr;
  std::vector<std::string> screens;
};

TEST_F(GameControllerTest, SetUpStoresTheControllerLogsIdleAndInitialisesMusicMapCameraInput) {
  engine::LogRecorder log;
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  EXPECT_EQ(GameController::TheController(), controller);
  EXPECT_EQ(controller->GetState(), GameState::Idle);
  const auto info = log.Texts(engine::LogLevel::Info);
  const int first = log.IndexOf("gameController.OnInit");
  ASSERT_GE(first, 0);
  // The search starts at the OnInit line and must hit the very next entry, so nothing may be
  // logged between the two.
  EXPECT_EQ(log.IndexOf("gameController.state = GameState.Idle", first), first + 1);
  // The first frame's own updates follow the set-up.
  const std::vector<std::string> setUp(ControllerJournal().begin(), ControllerJournal().begin() + 4);
  EXPECT_EQ(setUp, (std::vector<std::string>{"music.OnInit", "map.OnInit", "camera.OnInit", "input.OnInit"}));
  // One handler per message: a second subscription would make a single click run the phase twice.
  EXPECT_EQ(GameApp::Event()->HandlerCount(static_cast<int>(LocalMessageName::CC_CLICKGAMESTART_BUTTON)), 1u);
  EXPECT_EQ(GameApp::Event()->HandlerCount(static_cast<int>(LocalMessageName::CC_CLICKGAMERESTART_BUTTON)), 1u);
}

TEST_F(GameControllerTest, EveryFrameUpdatesMapAndInputThenRosterMusicCameraWithScaledAndUnscaledTime) {
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  // At half speed a real frame of 0.25 s is 0.125 s of game time. The two values differ, so
  // swapped arguments would show up below.
  engine::Time::SetTimeScale(0.5f);
  const auto calls = Calls([&] { RunFrame(0.25f); });
  EXPECT_EQ(calls, (std::vector<std::string>{"map.OnUpdate", "input.OnUpdate", "role.OnUpdate", "music.OnUpdate",
                                             "camera.OnUpdate"}));
  // The recording component keeps the arguments of its last update, which the journal's call names
  // do not show.
  auto* map = engine::World::Current().ActiveScene()->FindRoot("GameController")->Find("map");
  auto* recording = map->GetComponent<Recording<MapController>>();
  EXPECT_FLOAT_EQ(recording->lastDeltaTime, 0.125f);
  EXPECT_FLOAT_EQ(recording->lastUnscaledDeltaTime, 0.25f);
}

// Each phase calls the five sub-controllers in its own order.
TEST_F(GameControllerTest, EachPhaseCallsTheSubControllersInItsOwnOrderAndLogsItsState) {
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  struct Case {
    const char* phase;
    std::function<void(GameController&)> before;  // brings the race to where the phase applies
    std::function<void(GameController&)> act;
    std::vector<std::string> calls;
    std::vector<std::string> log;
    GameState state;
  };
  // The controller argument is ignored: the start goes through the event system, so the cases also
  // depend on the subscription made at set-up.
  const auto start = [&](GameController&) { Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON); };
  const auto nothing = [](GameController&) {};
  const std::vector<std::string> winOrder = {"role.OnWin", "input.OnWin", "music.OnWin", "map.OnWin", "camera.OnWin"};
  const std::vector<std::string> failOrder = {"role.OnFail", "input.OnFail", "music.OnFail", "map.OnFail",
                                              "camera.OnFail"};
  // Reset has an order of its own, with music and map first and input last. The other phases here
  // share the order role, input, music, map, camera.
  const std::vector<std::string> resetOrder = {"music.OnReset", "map.OnReset", "role.OnReset", "camera.OnReset",
                                               "input.OnReset"};
  const Case cases[] = {
      {"start message", nothing, start,
       {"role.OnStartGame", "input.OnStartGame", "music.OnStartGame", "map.OnStartGame", "camera.OnStartGame"},
       {"gameController.state = GameState.Run"}, GameState::Run},
      {"win", start, [](GameController& c) { c.OnWin(WinType::Default); }, winOrder,
       {"gameController.state = GameState.Win"}, GameState::Win},
      {"fail", start, [](GameController& c) { c.OnFail(FailType::Default); }, failOrder,
       {"gameController.state = GameState.Fail"}, GameState::Fail},
      {"pause", start, [](GameController& c) { c.OnPause(true); },
       {"role.OnPause(true)", "input.OnPause(true)", "music.OnPause(true)", "map.OnPause(true)", "camera.OnPause(true)"},
       {}, GameState::Run},
      {"restart message", start, [&](GameController&) { Send(LocalMessageName::CC_CLICKGAMERESTART_BUTTON); },
       resetOrder, {"gameController.OnReset", "gameController.state = GameState.Idle"}, GameState::Idle},
      {"OnRestartGame", start, [](GameController& c) { c.OnRestartGame(); }, resetOrder,
       {"gameController.OnReset", "gameController.state = GameState.Idle"}, GameState::Idle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    // The cases share one controller, so each begins by returning it to Idle; after the "win"
    // case, for example, it still stands in Win.
    controller->OnReset();
    c.before(*controller);
    // The recorder is created after the reset and the preparation, so it holds only the lines of
    // the phase under test. Pausing must log nothing and leave the state at Run.
    engine::LogRecorder log;
    EXPECT_EQ(Calls([&] { c.act(*controller); }), c.calls);
    EXPECT_EQ(log.Texts(engine::LogLevel::Info), c.log);
    EXPECT_EQ(controller->GetState(), c.state);
  }
}

TEST_F(GameControllerTest, ARaceHasOneResult) {
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  // Recording covers the whole test, so an ignored win or fail that still logged a state change
  // would break the exact list at the end.
  engine::LogRecorder log;
  // Before the start no finish or fail counts.
  EXPECT_TRUE(Calls([&] { controller->OnWin(WinType::Default); }).empty());
  EXPECT_TRUE(Calls([&] { controller->OnFail(FailType::Default); }).empty());
  EXPECT_EQ(controller->GetState(), GameState::Idle);

  Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  OpenHud();
  controller->OnFail(FailType::Default);
  // The hydrant touched again, then the finish reached after the lost race.
  EXPECT_TRUE(Calls([&] { controller->OnFail(FailType::Default); }).empty());
  EXPECT_TRUE(Calls([&] { controller->OnWin(WinType::Default); }).empty());
  EXPECT_EQ(controller->GetState(), GameState::Fail);
  // 40 frames of 0.125 s are 5 s, longer than both result delays, so a second pending screen would
  // have opened by now.
  RunFrames(40, 0.125f);
  EXPECT_EQ(screens, (std::vector<std::string>{"close hud", "open fail"})) << "one result screen, the first result's";
  EXPECT_EQ(log.Texts(engine::LogLevel::Info),
            (std::vector<std::string>{"gameController.state = GameState.Run", "gameController.state = GameState.Fail"}));
}

TEST_F(GameControllerTest, TheResultScreenOpensAfterTwoOrOneSecondsOfScaledTime) {
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  struct Case {
    bool win;
    int framesBefore;  // frames of 0.125 s of scaled time in which the HUD still stands
    const char* screen;
  };
  // Half speed: frames of 0.25 s real time are 0.125 s of game time.
  engine::Time::SetTimeScale(0.5f);
  // A win waits 2 s: 15 frames give 1.875 s and the next one reaches 2 s. A fail waits 1 s: 7
  // frames give 0.875 s and the next reaches 1 s. 0.125 is exact in binary, so the sums carry no
  // rounding error. A wait in real time would already be over, since 15 frames of 0.25 s are 3.75
  // s.
  for (const Case c : {Case{true, 15, "open win"}, Case{false, 7, "open fail"}}) {
    SCOPED_TRACE(c.win ? "win" : "fail");
    controller->OnReset();
    Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
    OpenHud();
    if (c.win) controller->OnWin(WinType::Default);
    else controller->OnFail(FailType::Default);
    RunFrames(c.framesBefore, 0.25f);
    EXPECT_TRUE(screens.empty()) << "still waiting after " << c.framesBefore * 0.125 << " s of game time";
    RunFrame(0.25f);
    EXPECT_EQ(screens, (std::vector<std::string>{"close hud", c.screen}));
    // Another 20 frames are 2.5 s of game time, more than the longer delay, enough for a repeated
    // opening to show.
    RunFrames(20, 0.25f);
    EXPECT_EQ(screens.size(), 2u) << "opened once";
  }
}

TEST_F(GameControllerTest, NoResultScreenAfterAResetOrOnceTheControllerIsGone) {
  ASSERT_NO_FATAL_FAILURE(LoadRace());
  Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  OpenHud();
  controller->OnWin(WinType::Default);
  // 8 frames are 1 s, half of the win's delay, so the restart arrives while the screen is still
  // pending.
  RunFrames(8, 0.125f);
  Send(LocalMessageName::CC_CLICKGAMERESTART_BUTTON);
  RunFrames(40, 0.125f);
  EXPECT_TRUE(screens.empty()) << "the reset race's result screen stays shut";

  Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  controller->OnFail(FailType::Default);
  // 4 frames are 0.5 s, half of the fail's delay, so the object is destroyed in the middle of the
  // wait.
  RunFrames(4, 0.125f);
  engine::GameObject::Destroy(&controller->GetGameObject());
  RunFrame(0.125f);
  // Read through the static accessor, because the fixture's pointer no longer refers to a live
  // component.
  EXPECT_EQ(GameController::TheController(), nullptr);
  RunFrames(40, 0.125f);
  EXPECT_TRUE(screens.empty()) << "the routine ended with its object";

  // The handlers left with the controller: the messages reach nobody.
  EXPECT_EQ(GameApp::Event()->HandlerCount(static_cast<int>(LocalMessageName::CC_CLICKGAMESTART_BUTTON)), 0u);
  EXPECT_EQ(GameApp::Event()->HandlerCount(static_cast<int>(LocalMessageName::CC_CLICKGAMERESTART_BUTTON)), 0u);
  EXPECT_TRUE(Calls([&] {
                Send(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
                Send(LocalMessageName::CC_CLICKGAMERESTART_BUTTON);
              }).empty());
}

TEST_F(GameControllerTest, SubControllersTheSceneLeavesOutAreSkipped) {
  // The scene has a music child and no map, camera or input child.
  WriteFile("Scenes/Bare.json", R"({"objects": [{"name": "GameController", "components": [{"type": "GameController"}],
    "children": [{"name": "music", "components": [{"type": "RecordingMusic"}]}]}]})");
  ASSERT_NE(engine::SceneLoader::Current().LoadScene("Bare"), nullptr);
  // Two frames cover the set-up and at least one ordinary update with sub-controllers absent.
  RunFrames(2);
  GameController* bare = GameController::TheController();
  ASSERT_NE(bare, nullptr);
  // The phases are called directly and in race order, so each finds the state it needs: Run for
  // the pause and the win, then back to Idle by the reset.
  bare->OnStartGame();
  bare->OnPause(true);
  bare->OnWin(WinType::Default);
  bare->OnReset();
  EXPECT_EQ(bare->GetState(), GameState::Idle);
  EXPECT_EQ(bare->GetMapController(), nullptr);
}

}  // namespace
