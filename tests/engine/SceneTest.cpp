/*
 * Loads small scene files through the engine's scene loader and checks what each load, unload or
 * refusal leaves behind. The fixture writes the files before each test body runs, and tests then
 * load them by name in single or additive mode. Probe components append their callbacks to one
 * shared journal, so a test clears it just before the step whose callbacks it compares. Ref
 * handles watch objects across a load, because they read as null once their target is destroyed,
 * where a raw pointer would dangle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/serialize/FieldVisitor.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::LoadSceneMode;
using engine::Ref;
using engine::SceneLoader;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Outlives the single tests, so the fixture's constructor empties it; otherwise callbacks of an
// earlier test would show up in the next one's comparison.
std::vector<std::string> g_journal;

class SceneProbe : public engine::Component {
 public:
  void Awake() override { g_journal.push_back(m_label + ":Awake"); }
  void OnDestroy() override { g_journal.push_back(m_label + ":OnDestroy"); }
  // The names given here are the keys used in the scene files and in load errors, as in
  // "SceneProbe.m_link". A link is written as an object path and arrives as a Ref to that object.
  void Describe(engine::FieldVisitor& v) override {
    v("m_label", m_label);
    v("m_link", m_link);
  }
  std::string m_label;
  Ref<GameObject> m_link;
};

// The scene that holds surviving objects is not part of the result: with the launcher kept alive
// there, the tests still expect "Game" alone.
std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (engine::Scene* scene : engine::World::Current().LoadedScenes()) names.push_back(scene->GetName());
  return names;
}

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    g_journal.clear();
    // Must come before any load, since the scene files refer to the component by this registered
    // name.
    engine::ComponentRegistry::Register<SceneProbe>("SceneProbe");
    // Launcher links to Curtain, which stands later in the file, so a link can only be resolved
    // once all objects of the scene exist.
    WriteFile("Scenes/Boot.json", R"({"objects": [
      {"name": "Launcher", "components": [{"type": "SceneProbe", "m_label": "launcher", "m_link": "Curtain"}]},
      {"name": "Curtain", "components": [{"type": "SceneProbe", "m_label": "curtain"}]}
    ]})");
    // This link is a path through the hierarchy: "Camera/Rig" means the child Rig of the root
    // Camera.
    WriteFile("Scenes/Game.json", R"({"objects": [
      {"name": "Race", "components": [{"type": "SceneProbe", "m_label": "race", "m_link": "Camera/Rig"}]},
      {"name": "Camera", "children": [{"name": "Rig"}]}
    ]})");
    WriteFile("Scenes/Extra.json", R"({"objects": [
      {"name": "Bonus", "components": [{"type": "SceneProbe", "m_label": "bonus"}]}
    ]})");
    WriteFile("Scenes/Broken.json", R"({"objects": [
      {"name": "Race", "components": [{"type": "SceneProbe", "m_label": "broken", "m_link": "Nowhere"}]}
    ]})");
  }
  SceneLoader& Scenes() { return GetEngine().GetScenes(); }
};

TEST_F(SceneTest, SingleLoadReplacesScenesButKeepsWhatSurvivesLoads) {
  engine::Scene* boot = Scenes().LoadScene("Boot");
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(engine::World::Current().ActiveScene(), boot);
  GameObject* launcher = boot->FindRoot("Launcher");
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(launcher->GetComponent<SceneProbe>()->m_link.Get(), boot->FindRoot("Curtain"));
  // Taken before the next load destroys the curtain; the test never resets it, so finding it null
  // later shows that destruction clears handles.
  Ref<GameObject> curtain = boot->FindRoot("Curtain");
  GameObject::DontDestroyOnLoad(launcher);
  EXPECT_EQ(launcher->GetScene(), &engine::World::Current().DontDestroyOnLoadScene());
  // Awake runs in file order, and moving the launcher to the surviving scene does not wake it
  // again.
  EXPECT_THAT(g_journal, ElementsAre("launcher:Awake", "curtain:Awake"));
  g_journal.clear();

  engine::Scene* game = Scenes().LoadScene("Game", LoadSceneMode::Single);
  ASSERT_NE(game, nullptr);
  EXPECT_THAT(SceneNames(), ElementsAre("Game"));
  EXPECT_EQ(engine::World::Current().ActiveScene(), game);
  EXPECT_EQ(curtain, nullptr);
  EXPECT_EQ(launcher->GetComponent<SceneProbe>()->m_link, nullptr) << "its target went with the old scene";
  // The old scene is torn down before the new one wakes. The launcher is in neither entry, as it
  // was not destroyed and not woken a second time.
  EXPECT_THAT(g_journal, ElementsAre("curtain:OnDestroy", "race:Awake"));
  EXPECT_EQ(game->FindRoot("Race")->GetComponent<SceneProbe>()->m_link.Get(), game->FindRoot("Camera")->FindChild("Rig"));

  // Survives the next single load too, and frames go on with it.
  ASSERT_NE(Scenes().LoadScene("Extra"), nullptr);
  RunFrame();
  EXPECT_TRUE(launcher->IsLive());
  EXPECT_EQ(launcher->GetScene()->GetName(), "DontDestroyOnLoad");
  // New objects go to the active scene.
  EXPECT_EQ(GameObject::Create("New")->GetScene()->GetName(), "Extra");
}

TEST_F(SceneTest, AChildMarkedToSurviveMovesToTheRootWithItsWorldPose) {
  engine::Scene* game = Scenes().LoadScene("Game");
  ASSERT_NE(game, nullptr);
  GameObject* camera = game->FindRoot("Camera");
  // Rig has no position of its own in the file, so its world height of 5 comes entirely from the
  // camera. After it is detached, that height has to be carried by its own transform.
  camera->GetTransform().SetPosition({0, 5, 0});
  GameObject* rig = camera->FindChild("Rig");
  GameObject::DontDestroyOnLoad(rig);
  EXPECT_EQ(rig->GetParent(), nullptr);
  EXPECT_EQ(camera->FindChild("Rig"), nullptr);
  EXPECT_FLOAT_EQ(rig->GetTransform().Position().y, 5.0f);
  Ref<GameObject> rigRef = rig;
  ASSERT_NE(Scenes().LoadScene("Extra"), nullptr);
  EXPECT_TRUE(rigRef);
}

TEST_F(SceneTest, AdditiveLoadAddsAndAsynchronousUnloadRemovesOneScene) {
  ASSERT_NE(Scenes().LoadScene("Game"), nullptr);
  engine::Scene* extra = Scenes().LoadScene("Extra", LoadSceneMode::Additive);
  ASSERT_NE(extra, nullptr);
  EXPECT_THAT(SceneNames(), UnorderedElementsAre("Game", "Extra"));
  EXPECT_EQ(engine::World::Current().ActiveScene()->GetName(), "Game");
  Ref<GameObject> bonus = extra->FindRoot("Bonus");
  // Drops the Awake entries of both loads, so that only callbacks caused by the unload are
  // compared.
  g_journal.clear();

  auto unload = Scenes().UnloadSceneAsync("Extra");
  ASSERT_NE(unload, nullptr);
  EXPECT_FALSE(unload->IsDone());
  EXPECT_TRUE(bonus) << "unloads happen at the next frame";
  RunFrame();
  EXPECT_TRUE(unload->IsDone());
  EXPECT_FALSE(unload->Failed());
  EXPECT_EQ(bonus, nullptr);
  EXPECT_THAT(g_journal, ElementsAre("bonus:OnDestroy"));
  EXPECT_THAT(SceneNames(), ElementsAre("Game"));
  EXPECT_NE(engine::World::Current().FindScene("Game")->FindRoot("Race"), nullptr);
}

// A scene name is not a path: "../Scenes/Game" is refused although it would lead to an existing
// file. Three calls are made per name but two lines are expected, one for each refused load, so
// asking whether a scene exists logs nothing.
TEST_F(SceneTest, UnknownSceneNamesAreRefusedWithAnError) {
  for (const std::string name : {"Nope", "../Scenes/Game", "Sub/Game", ""}) {
    SCOPED_TRACE(name);
    engine::LogRecorder log;
    EXPECT_FALSE(SceneLoader::Exists(name));
    EXPECT_EQ(Scenes().LoadScene(name), nullptr);
    EXPECT_EQ(Scenes().LoadSceneAsync(name), nullptr);
    const std::string line = "Scene \"" + name + "\" does not exist";
    EXPECT_THAT(log.Texts(), ElementsAre(line, line));
  }
  // "Extra" has a file but was never loaded, so unloading it gives a different message from an
  // unknown name.
  engine::LogRecorder log;
  EXPECT_EQ(Scenes().UnloadSceneAsync("Extra"), nullptr);
  EXPECT_THAT(log.Texts(), ElementsAre("Scene \"Extra\" is not loaded"));
  EXPECT_TRUE(engine::World::Current().LoadedScenes().empty());
}

// Asks for the race scene from inside its own Update, as a careless game script might.
class SceneSwitcher : public engine::Component {
 public:
  void Update() override {
    // Limits the requests to the first frame. The flag is set before the loads, so even a nested
    // call of Update would not ask again.
    if (done) return;
    done = true;
    loaded = SceneLoader::Current().LoadScene("Game");
    additive = SceneLoader::Current().LoadScene("Extra", LoadSceneMode::Additive);
  }
  bool done = false;
  // Null both before the attempt and after a refusal; the additive result and the logged error are
  // what prove that Update really ran.
  engine::Scene* loaded = nullptr;
  engine::Scene* additive = nullptr;
};

TEST_F(SceneTest, ASingleLoadAskedForDuringAFrameIsRefusedInsteadOfFreeingTheCaller) {
  Scenes().LoadScene("Boot");
  // The new object joins the active scene, Boot, which is the one a single load would destroy
  // together with the running component.
  Ref<SceneSwitcher> switcher(GameObject::Create("Switcher")->AddComponent<SceneSwitcher>());
  engine::LogRecorder log;
  RunFrame();
  ASSERT_TRUE(switcher) << "the caller is still alive";
  EXPECT_EQ(switcher->loaded, nullptr);
  EXPECT_THAT(log.Texts(engine::LogLevel::Error),
              ElementsAre("LoadScene(\"Game\") in single mode during a frame: use LoadSceneAsync"));
  EXPECT_NE(switcher->additive, nullptr) << "an additive load frees nothing and goes ahead";
  EXPECT_THAT(SceneNames(), ElementsAre("Boot", "Extra"));
}

TEST_F(SceneTest, ADamagedSceneLeavesTheLoadedScenesAsTheyWere) {
  ASSERT_NE(Scenes().LoadScene("Game"), nullptr);
  // Both scene files have a root called "Race"; this handle follows the one from Game, which must
  // outlive the failed load.
  Ref<GameObject> race = engine::World::Current().FindScene("Game")->FindRoot("Race");
  g_journal.clear();
  engine::LogRecorder log;
  EXPECT_EQ(Scenes().LoadScene("Broken"), nullptr);
  EXPECT_THAT(log.Texts(), ElementsAre(FilePath("Scenes/Broken.json") +
                                       ": object \"Race\": field \"SceneProbe.m_link\": dangling reference \"Nowhere\""));
  EXPECT_THAT(SceneNames(), ElementsAre("Game"));
  EXPECT_TRUE(race);
  EXPECT_TRUE(g_journal.empty()) << "nothing woke, nothing was destroyed";
}

}  // namespace
