/*
 * Checks how ResourcesManager caches assets and spreads queued loads over a limited number of
 * agents. Load answers at once and fills a cache keyed by path and kind, while LoadAsync only
 * queues tasks. Each Tick() runs an engine frame and then the manager's update, which polls
 * running loads and hands out waiting tasks. Task callbacks note the frame, the event and the path
 * in the journal, so the tests can state exactly when each step happens. The manager stands on a
 * plain object, without the other services.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "framework/ResourcesManager.h"
#include "tests/framework/FrameworkTest.h"

namespace {

class ResourcesManagerTest : public FrameworkTest {
 protected:
  ResourcesManagerTest() {
    // The base constructor has already made the engine, so objects can be created here. The object
    // owns the manager, and the fixture just keeps a pointer.
    resources = engine::GameObject::Create("Resources")->AddComponent<ResourcesManager>();
    // Each root is named after its file, so the name of a loaded root tells which file it came
    // from.
    for (const char* name : {"A", "B", "C", "D", "E"}) WriteTemplate(name, name);
  }

  // The root name is separate from the path, so a test can rewrite a file and tell a fresh read
  // from a cached asset.
  void WriteTemplate(const std::string& path, const std::string& rootName) {
    WriteFile("Prefab/" + path + ".json", R"({"name": ")" + rootName + R"("})");
  }
  static std::string RootName(const std::shared_ptr<engine::Asset>& asset) {
    // The cast gives null both for a missing asset and for one of another kind, and the journal
    // then shows "(none)".
    auto* object = dynamic_cast<engine::ObjectTemplate*>(asset.get());
    return object ? object->Root().GetName() : "(none)";
  }

  // One frame: the engine hands over finished background reads, then the loader's tick.
  void Tick() {
    RunFrame();
    // Counted before the update, so callbacks carry the number of the tick they run in, starting
    // at 1.
    ++frame;
    resources->OnUpdate(1.0f / 60.0f, 1.0f / 60.0f);
  }

  // A task whose callbacks write "<frame> <what> <path>" to the journal.
  ResourcesTask Task(const std::string& path) {
    return ResourcesTask(
        "Prefab/" + path,
        [this](const std::string& p, const std::shared_ptr<engine::Asset>& asset) {
          journal.push_back(std::to_string(frame) + " complete " + p + " " + RootName(asset));
        },
        [this](const std::string& p, float progress) {
          // The text of 1.0 is "1.000000", and its first three characters give "1.0".
          journal.push_back(std::to_string(frame) + " progress " + p + " " + std::to_string(progress).substr(0, 3));
        },
        [this](const std::string& p) { journal.push_back(std::to_string(frame) + " begin " + p); });
  }
  int Busy() const {
    int busy = 0;
    // The comparison adds 1 for each agent that is not waiting.
    for (const auto& agent : resources->m_agents) busy += agent.m_state != ResourcesAgent::State::Wait;
    return busy;
  }

  ResourcesManager* resources = nullptr;
  std::vector<std::string> journal;
  int frame = 0;
};

TEST_F(ResourcesManagerTest, LoadIsServedFromTheCacheUntilUnloaded) {
  auto first = resources->Load<engine::ObjectTemplate>("Prefab/A");
  ASSERT_NE(first, nullptr);
  // With the file gone, only the cache can still supply the asset, and the same pointer must come
  // back.
  RemoveFile("Prefab/A.json");
  EXPECT_EQ(resources->Load<engine::ObjectTemplate>("Prefab/A"), first);

  // Gives up the test's own share, so that the asset counts as unused when the unused ones are
  // dropped below.
  first.reset();
  // A path that was never loaded is passed along to show that it is skipped without harm.
  resources->Unload({"Prefab/A", "Prefab/NeverLoaded"});
  resources->UnloadUnusedAssets();
  WriteTemplate("A", "A2");
  auto again = resources->Load<engine::ObjectTemplate>("Prefab/A");
  ASSERT_NE(again, nullptr);
  // The new root name proves that the file was read again after the unload.
  EXPECT_EQ(again->Root().GetName(), "A2");
}

TEST_F(ResourcesManagerTest, EachKindAtAPathIsItsOwnEntryAndUnloadDropsThemAll) {
  // A template first read as text must not hide the template, nor the template the text.
  auto text = resources->Load<engine::TextAsset>("Prefab/A");
  ASSERT_NE(text, nullptr);
  auto asset = resources->Load<engine::ObjectTemplate>("Prefab/A");
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(asset->Root().GetName(), "A");
  // Loading the template in between must not have replaced the text: both entries remain and
  // return their first pointers.
  EXPECT_EQ(resources->Load<engine::TextAsset>("Prefab/A"), text);
  EXPECT_EQ(resources->Load<engine::ObjectTemplate>("Prefab/A"), asset);

  resources->Unload({"Prefab/A"});
  EXPECT_FALSE(resources->IsCached("Prefab/A"));
  EXPECT_FALSE(resources->IsCached("Prefab/A", engine::TextAsset::StaticAssetType()));
}

TEST_F(ResourcesManagerTest, QueuedTaskGetsItsOwnKindWhenThePathIsCachedAsAnother) {
  auto text = resources->Load<engine::TextAsset>("Prefab/A");
  resources->LoadAsync({Task("A")});
  Tick();
  // A cached asset of the right kind would have finished in this tick without an agent. A busy
  // agent shows that the template is really being read.
  EXPECT_EQ(Busy(), 1) << "the text does not stand in for the template";
  Tick();
  EXPECT_EQ(journal.back(), "2 complete Prefab/A A");
  EXPECT_TRUE(resources->IsCached("Prefab/A", engine::ObjectTemplate::StaticAssetType()));
  EXPECT_EQ(resources->Load<engine::TextAsset>("Prefab/A"), text);
}

TEST_F(ResourcesManagerTest, MissingAssetIsCachedEmptyAndTriedAgain) {
  engine::LogRecorder log;
  EXPECT_EQ(resources->Load<engine::ObjectTemplate>("Prefab/Later"), nullptr);
  // The failed load leaves an entry without an asset, so being cached does not mean that there is
  // something to use.
  EXPECT_TRUE(resources->IsCached("Prefab/Later"));
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);  // the engine's line
  WriteTemplate("Later", "Later");
  // The empty entry must not be taken as the answer; the file now exists, so it is looked for
  // again.
  auto found = resources->Load<engine::ObjectTemplate>("Prefab/Later");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Root().GetName(), "Later");
}

TEST_F(ResourcesManagerTest, TwoAgentsRunAtMostTwoLoadsInQueueOrder) {
  // Cuts the default pool of three down to two, so that five tasks have to wait their turn.
  resources->m_agents.resize(2);
  resources->LoadAsync({Task("A"), Task("B"), Task("C"), Task("D"), Task("E")});
  int mostBusy = 0;
  // The five loads are done by frame 4; the further ticks show that nothing else is reported
  // afterwards.
  for (int i = 0; i < 8; ++i) {
    Tick();
    // Measured after the update, when finished agents have already been given their next task.
    mostBusy = std::max(mostBusy, Busy());
  }
  EXPECT_EQ(mostBusy, 2);
  // Handed out in frame 1; read in the background and made at frame 2's poll; so on.
  EXPECT_EQ(journal, (std::vector<std::string>{
                         "1 begin Prefab/A", "1 begin Prefab/B",
                         "2 progress Prefab/A 1.0", "2 complete Prefab/A A", "2 progress Prefab/B 1.0",
                         "2 complete Prefab/B B", "2 begin Prefab/C", "2 begin Prefab/D",
                         "3 progress Prefab/C 1.0", "3 complete Prefab/C C", "3 progress Prefab/D 1.0",
                         "3 complete Prefab/D D", "3 begin Prefab/E",
                         "4 progress Prefab/E 1.0", "4 complete Prefab/E E"}));
  EXPECT_TRUE(resources->IsCached("Prefab/E"));
}

TEST_F(ResourcesManagerTest, QueuedTaskForACachedPathFinishesAtHandOutWithoutAnAgent) {
  resources->Load<engine::ObjectTemplate>("Prefab/A");
  resources->LoadAsync({Task("A")});
  // Queuing alone calls nothing, even for a path that is already cached.
  EXPECT_TRUE(journal.empty());
  Tick();
  // All three callbacks run in the same tick, in the usual order, and no agent is left busy.
  EXPECT_EQ(journal, (std::vector<std::string>{"1 begin Prefab/A", "1 progress Prefab/A 1.0", "1 complete Prefab/A A"}));
  EXPECT_EQ(Busy(), 0);
}

TEST_F(ResourcesManagerTest, LoadOfAMissingPathCompletesEmptyAndIsCachedEmpty) {
  engine::LogRecorder log;
  resources->LoadAsync({Task("Missing")});
  Tick();
  Tick();
  // A failed load still reports completion, with a null asset, so the caller is not left waiting
  // and the agent becomes free.
  EXPECT_EQ(journal.back(), "2 complete Prefab/Missing (none)");
  EXPECT_TRUE(resources->IsCached("Prefab/Missing"));
  EXPECT_EQ(Busy(), 0);
}

TEST_F(ResourcesManagerTest, WithoutAgentsNothingMoves) {
  resources->m_agents.clear();
  resources->Load<engine::ObjectTemplate>("Prefab/A");  // even cached paths wait for an agent
  resources->LoadAsync({Task("A"), Task("B")});
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_TRUE(journal.empty());
  // Both tasks stay in the queue, neither dropped nor reported.
  EXPECT_EQ(resources->m_tasks.size(), 2u);
}

TEST_F(ResourcesManagerTest, TasksWithoutCompletionCallbackFreeTheirAgent) {
  resources->m_agents.resize(2);
  std::vector<ResourcesTask> tasks;
  // The null stands where the completion callback goes, so these tasks finish without telling
  // anyone.
  for (const char* path : {"A", "B", "C"}) tasks.emplace_back(std::string("Prefab/") + path, nullptr);
  tasks.push_back(Task("D"));
  resources->LoadAsync(std::move(tasks));
  // If a missing callback kept its agent busy, A and B would hold both agents and D would never
  // start.
  for (int i = 0; i < 5; ++i) Tick();
  // A and B in frame 1, C and D as soon as those agents were free again.
  EXPECT_EQ(journal.back(), "3 complete Prefab/D D");
  EXPECT_EQ(Busy(), 0);
  EXPECT_TRUE(resources->IsCached("Prefab/A"));  // what it loaded is cached all the same
}

TEST_F(ResourcesManagerTest, AgentPoolSizeComesFromTheScene) {
  WriteFile("Scenes/Pool.json",
            R"({"objects": [{"name": "R", "components": [{"type": "ResourcesManager", "m_agentCount": 5}]}]})");
  ASSERT_NE(engine::SceneLoader::Current().LoadScene("Pool"), nullptr);
  auto* loaded = engine::World::Current().ActiveScene()->FindRoot("R")->GetComponent<ResourcesManager>();
  EXPECT_EQ(loaded->m_agents.size(), 5u);
  // A manager made without scene data has three agents, so the five above can only come from the
  // scene's value.
  EXPECT_EQ(ResourcesManager().m_agents.size(), 3u);  // the code's own default
}

}  // namespace
