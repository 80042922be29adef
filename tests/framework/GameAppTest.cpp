/*
 * Checks GameApp as a whole: what start-up publishes and registers, what remains once the engine
 * is replaced, and the order of work within one tick. The fixture loads the services before each
 * test, and Frame() runs the engine's frame followed by the application's tick. For the order
 * test, a probe screen and a probe state write to a journal shared with a bus handler and two load
 * callbacks, so one list shows the whole sequence. The last test covers Singleton and needs no
 * engine.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectWidget.h"
#include "framework/FrameworkExpand.h"
#include "framework/LevelDataModule.h"
#include "framework/LevelState.h"
#include "framework/LoadingLevelState.h"
#include "framework/PlayerDataModule.h"
#include "framework/Singleton.h"
#include "screens/LoadingViewModule.h"
#include "screens/LoginViewModule.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// Lies outside the range 0 to 5 that the start-up test asks about, so the probe is registered next
// to those screens.
constexpr int kProbeName = 20;

// A screen and a state that write their ticks to a journal; the screen queues a message on
// its first tick.
class ProbeScreen : public IViewModule {
 public:
  // Keeps a reference to the test's journal, which must therefore outlive the screen's ticks.
  explicit ProbeScreen(std::vector<std::string>& journal) : m_journal(journal) {}
  int GetName() const override { return kProbeName; }
  engine::GameObject* OnCreate() override {
    engine::GameObject* root = engine::GameObject::Create("Probe");
    root->AddComponent<engine::RectWidget>();
    return root;
  }
  void OnOpen(const std::any&) override {}
  void OnUpdate(float, float) override {
    m_journal.push_back("screen");
    // Queued with Dispatch rather than delivered at once, so the journal shows in which frame the
    // bus drains it.
    if (!m_sent) GameApp::Event()->Dispatch(1, std::string("from the screen"));
    m_sent = true;
  }
  void OnClose() override {}
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  std::vector<std::string>& m_journal;
  // Limits the screen to one message. Otherwise each tick would queue another, and later frames
  // would have more messages to deliver.
  bool m_sent = false;
};

class ProbeState : public State {
 public:
  explicit ProbeState(std::vector<std::string>& journal) : m_journal(journal) {}
  void OnEnter() override {}
  void OnUpdate(float, float) override { m_journal.push_back("state"); }
  void OnExit() override {}
  // The number under which the order test activates this state.
  int GetName() const override { return 9; }
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  std::vector<std::string>& m_journal;
};

class GameAppTest : public FrameworkTest {
 protected:
  // Runs once the base constructor has made the engine, so each test body starts with the services
  // up.
  void SetUp() override { LoadServices(); }
  // One frame with the application's tick, as the boot component runs it.
  void Frame() {
    // The engine's frame comes first, so that background reads it hands over are available to the
    // loaders in the tick that follows.
    RunFrame();
    App()->OnUpdate();
  }
};

TEST_F(GameAppTest, StartUpPublishesTheServicesAndRegistersWithoutOpeningAnything) {
  // Boot is searched for among the objects kept across scene loads, since LoadServices moved it
  // there. The services all sit on its one child, so each accessor can be compared with the
  // component found on it.
  engine::GameObject* services = engine::World::Current().DontDestroyOnLoadScene().FindRoot("Boot")->FindChild("Services");
  EXPECT_EQ(GameApp::Event(), services->GetComponent<EventSystemManager>());
  EXPECT_EQ(GameApp::Data(), services->GetComponent<DataModuleManager>());
  EXPECT_EQ(GameApp::CoroutineSystem(), services->GetComponent<CoroutineManager>());
  EXPECT_EQ(GameApp::UI(), services->GetComponent<ViewModuleManager>());
  EXPECT_EQ(GameApp::State(), services->GetComponent<StateManager>());
  EXPECT_EQ(GameApp::Table(), services->GetComponent<LocalModelManager>());
  EXPECT_EQ(GameApp::Resources(), services->GetComponent<ResourcesManager>());
  EXPECT_EQ(GameApp::Scene(), services->GetComponent<SceneManager>());
  EXPECT_EQ(GameApp::Sound(), services->GetComponent<SoundManager>());
  EXPECT_EQ(GameApp::Http(), services->GetComponent<HttpManager>());

  // Start-up registers screens but opens none, and no state is active until one is asked for.
  for (int view = 0; view < 6; ++view) EXPECT_FALSE(GameApp::UI()->IsOpened(view)) << view;
  EXPECT_EQ(GameApp::State()->CurrentState(), nullptr);

  EXPECT_NE(FrameworkExpand::GetViewModule<LoginViewModule>(GameApp::UI(), ViewName::LoginViewModule), nullptr);
  EXPECT_NE(FrameworkExpand::GetViewModule<LoadingViewModule>(GameApp::UI(), ViewName::LoadingViewModule), nullptr);
  EXPECT_NE(FrameworkExpand::GetState<LoadingLevelState>(GameApp::State(), StateName::LoadingLevelState), nullptr);
  EXPECT_NE(FrameworkExpand::GetState<LevelState>(GameApp::State(), StateName::LevelState), nullptr);
  // Name 0 does not belong to a LevelState, so the typed lookup must give null rather than a
  // wrongly cast state.
  EXPECT_EQ(GameApp::State()->GetState<LevelState>(0), nullptr);
  EXPECT_NE(FrameworkExpand::GetDataModule<PlayerDataModule>(GameApp::Data(), DataName::PlayerDataModule), nullptr);
  EXPECT_NE(FrameworkExpand::GetDataModule<LevelDataModule>(GameApp::Data(), DataName::LevelDataModule), nullptr);
  // The name exists but no module is registered under it. Asking for the base class rules out a
  // null that comes from a failed cast.
  EXPECT_EQ(FrameworkExpand::GetDataModule<IDataModule>(GameApp::Data(), DataName::LanguageDataModule), nullptr);
}

TEST_F(GameAppTest, EveryStartUpRegistersScreensOfItsOwn) {
  // The first start-up's curtain is left in motion; the next start-up's must not be that one.
  FrameworkExpand::GetViewModule<LoadingViewModule>(GameApp::UI(), ViewName::LoadingViewModule)
      ->Play(LoadingType::Opened, nullptr, true);
  // Ends the first engine and starts the services a second time within the same process, where
  // anything held in a static would survive.
  RestartEngine();
  LoadServices();
  auto* curtain = FrameworkExpand::GetViewModule<LoadingViewModule>(GameApp::UI(), ViewName::LoadingViewModule);
  ASSERT_NE(curtain, nullptr);
  // A screen shared between start-ups would still report the type that Play set on the first one.
  EXPECT_EQ(curtain->CurrentLoadingType(), LoadingType::Null);
}

TEST_F(GameAppTest, ServicesReadAsEmptyOnceTheirEngineIsGone) {
  // LoadServices is left out on purpose here, so the accessors have no new services to find and
  // must not return pointers to the old ones.
  RestartEngine();
  EXPECT_EQ(GameApp::Event(), nullptr);
  EXPECT_EQ(GameApp::UI(), nullptr);
  EXPECT_EQ(GameApp::Table(), nullptr);
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoginViewModule, {}, UILayers::First);  // does nothing
  EXPECT_FALSE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule));
}

TEST_F(GameAppTest, TickRunsBusScreensStateSceneLoaderAndAssetLoaderInThisOrder) {
  std::vector<std::string> journal;
  // This handler, the probes and the load callbacks write to the same journal, which makes the
  // order across the services visible.
  GameApp::Event()->RegisterEvent(1, HandleEvent::FromCallable([&](int, const std::any& payload) {
    journal.push_back("message " + std::any_cast<std::string>(payload));
  }));
  GameApp::UI()->RegisterViewModule(std::make_shared<ViewModuleData>(std::make_shared<ProbeScreen>(journal)));
  GameApp::UI()->OpenView(kProbeName, {}, UILayers::First);
  GameApp::State()->RegisterState(std::make_shared<ProbeState>(journal));
  GameApp::State()->ActiveState(9);
  // Both files must exist before the loads are queued further down; their content matters little,
  // as the test looks at the start of each load.
  WriteFile("Scenes/Extra.json", R"({"objects": [{"name": "Extra"}]})");
  WriteFile("Prefab/Extra.json", R"({"name": "Extra"})");

  Frame();  // the screen queues its message: not delivered in this frame
  // The bus had its turn before the screen queued the message, so the message has to wait for the
  // next tick.
  EXPECT_EQ(journal, (std::vector<std::string>{"screen", "state"}));
  journal.clear();
  GameApp::Scene()->LoadAsync("Extra", engine::LoadSceneMode::Additive, nullptr, nullptr,
                              [&](const std::string&) { journal.push_back("scene loader"); });
  // The callback comes last in the argument list, where it reports the start of the load. It runs
  // in the tick that hands the task out, so the order can be seen within one frame without waiting
  // for the load to finish.
  GameApp::Resources()->LoadAsync({ResourcesTask("Prefab/Extra", nullptr, nullptr,
                                                 [&](const std::string&) { journal.push_back("asset loader"); })});
  Frame();
  // The second tick delivers the message queued in the first. No second message follows, because
  // the screen sends just one.
  EXPECT_EQ(journal, (std::vector<std::string>{"message from the screen", "screen", "state", "scene loader", "asset loader"}));
}

TEST(SingletonTest, InstanceIsMadeOnceAndKept) {
  // A type local to this test, so no other code can have made or changed its instance.
  struct Counter {
    int value = 0;
  };
  Counter& first = Singleton<Counter>::Instance();
  first.value = 5;
  // Compares addresses, since a copy holding the same value would pass the value check below.
  EXPECT_EQ(&Singleton<Counter>::Instance(), &first);
  EXPECT_EQ(Singleton<Counter>::Instance().value, 5);
}

}  // namespace
