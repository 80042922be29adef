/*
 * Checks how SceneManager carries out queued scene loads and unloads over several frames, using
 * small scene files written by the fixture. A test queues tasks, advances time with Tick and
 * compares a journal in which each callback line starts with the tick number, so both the order
 * and the timing are pinned. Some tests cut the agents down to one, which makes tasks compete for
 * it and shows whether a finished or failed task gives it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "framework/SceneManager.h"
#include "tests/framework/FrameworkTest.h"

namespace {

class SceneManagerTest : public FrameworkTest {
 protected:
  SceneManagerTest() {
    // The holder has to survive a Single load, which replaces the loaded scenes; otherwise the
    // manager would be destroyed in the middle of its own task.
    engine::GameObject* holder = engine::GameObject::Create("Scenes");
    engine::GameObject::DontDestroyOnLoad(holder);
    scenes = holder->AddComponent<SceneManager>();
    for (const char* name : {"A", "B", "C"})
      WriteFile(std::string("Scenes/") + name + ".json", R"({"objects": [{"name": "In)" + std::string(name) + R"("}]})");
  }

  void Tick() {
    // The engine frame runs first, then the counter moves, then the manager polls. A callback made
    // by that poll is therefore stamped with the current tick, counting from 1.
    RunFrame();
    ++frame;
    scenes->OnUpdate(1.0f / 60.0f, 1.0f / 60.0f);
  }
  static bool Loaded(const std::string& name) { return engine::World::Current().FindScene(name) != nullptr; }

  SceneTask::Complete Completion() {
    return [this](const std::string& name) {
      // Loaded is asked at the moment of the callback, so the line shows whether the scene was
      // there or gone when completion was reported.
      journal.push_back(std::to_string(frame) + " complete " + name + (Loaded(name) ? " loaded" : " absent"));
    };
  }
  SceneTask::Progress Progress() {
    return [this](const std::string& name, float progress) {
      // std::to_string writes six decimals, so 0.9 becomes "0.900000" and the cut leaves "0.9".
      journal.push_back(std::to_string(frame) + " progress " + name + " " + std::to_string(progress).substr(0, 3));
    };
  }
  SceneTask::Begin Begin() {
    return [this](const std::string& name) { journal.push_back(std::to_string(frame) + " begin " + name); };
  }
  int Busy() const {
    int busy = 0;
    // An agent counts as busy in any state but Wait, so zero means that all of them can take a
    // task.
    for (const auto& agent : scenes->m_agents) busy += agent.m_state != SceneAgent::State::Wait;
    return busy;
  }

  SceneManager* scenes = nullptr;
  std::vector<std::string> journal;
  int frame = 0;
};

TEST_F(SceneManagerTest, LoadStartsAtTheNextTickAndCompletesOnceTheSceneIsThere) {
  scenes->LoadAsync("A", engine::LoadSceneMode::Single, Completion(), Progress(), Begin());
  // Queuing alone calls nothing back; even the begin callback waits for the next tick.
  EXPECT_TRUE(journal.empty());
  for (int i = 0; i < 4; ++i) Tick();
  // Read in the background (0.9 once read), activated at the next poll, seen done in that tick.
  EXPECT_EQ(journal, (std::vector<std::string>{"1 begin A", "2 progress A 0.9", "3 progress A 1.0",
                                               "3 complete A loaded"}));
  EXPECT_EQ(Busy(), 0);
  EXPECT_NE(engine::World::Current().DontDestroyOnLoadScene().FindRoot("Scenes"), nullptr);  // survives
}

TEST_F(SceneManagerTest, WithOneAgentTheNextLoadStartsInTheTickTheFirstCompletes) {
  scenes->m_agents.resize(1);
  scenes->LoadAsync("A", engine::LoadSceneMode::Single, Completion(), {}, Begin());
  // B has to queue behind A for the single agent: A takes ticks 1 to 3, and B takes ticks 3 to 5.
  scenes->LoadAsync("B", engine::LoadSceneMode::Additive, Completion(), {}, Begin());
  for (int i = 0; i < 6; ++i) Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"1 begin A", "3 complete A loaded", "3 begin B", "5 complete B loaded"}));
  EXPECT_TRUE(Loaded("A"));  // B was additive
}

TEST_F(SceneManagerTest, UnloadReportsLikeALoad) {
  // Loaded synchronously and without the manager, so the journal holds lines of the unload only.
  ASSERT_NE(engine::SceneLoader::Current().LoadScene("A", engine::LoadSceneMode::Additive), nullptr);
  scenes->UnLoadAsync("A", Completion(), Progress(), Begin());
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(journal, (std::vector<std::string>{"1 begin A", "2 progress A 1.0", "2 complete A absent"}));
  EXPECT_FALSE(Loaded("A"));
}

// Operations that cannot succeed: an error line, no completion (it would report success), and
// the agent free for the next task.
struct FailedSceneCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  bool unload;
  const char* scene;
};

class FailedSceneTaskTest : public SceneManagerTest, public ::testing::WithParamInterface<FailedSceneCase> {};

TEST_P(FailedSceneTaskTest, IsDroppedAndFreesTheAgent) {
  const FailedSceneCase& c = GetParam();
  // This file is well-formed JSON whose content makes the load fail, whereas "Nowhere" has no file
  // at all.
  WriteFile("Scenes/Damaged.json", R"({"objects": [{"name": "X", "colour": 1}]})");
  scenes->m_agents.resize(1);
  engine::LogRecorder log;
  if (c.unload) scenes->UnLoadAsync(c.scene, Completion(), Progress(), Begin());
  else scenes->LoadAsync(c.scene, engine::LoadSceneMode::Additive, Completion(), Progress(), Begin());
  // B needs the same single agent, so it can load only if the failed task gave that agent back.
  scenes->LoadAsync("B", engine::LoadSceneMode::Additive, Completion(), {}, {});
  for (int i = 0; i < 8; ++i) Tick();
  // Begin and progress lines of the failed task are tolerated; only a completion naming its scene,
  // such as "complete Nowhere", is not.
  for (const auto& line : journal) EXPECT_EQ(line.find(std::string("complete ") + c.scene), std::string::npos) << line;
  EXPECT_TRUE(Loaded("B"));
  EXPECT_EQ(Busy(), 0);
  bool dropped = false;
  for (const auto& line : log.Texts(engine::LogLevel::Error))
    dropped = dropped || line.find("task dropped") != std::string::npos;
  EXPECT_TRUE(dropped);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSceneTaskTest,
                         ::testing::Values(FailedSceneCase{"UnknownScene", false, "Nowhere"},
                                           FailedSceneCase{"UnloadOfASceneNotLoaded", true, "C"},
                                           FailedSceneCase{"DamagedScene", false, "Damaged"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneManagerTest, TasksWithoutCompletionCallbackFreeTheirAgent) {
  scenes->m_agents.resize(1);
  scenes->LoadAsync("A", engine::LoadSceneMode::Additive, nullptr);
  scenes->LoadAsync("B", engine::LoadSceneMode::Additive, nullptr);
  scenes->LoadAsync("C", engine::LoadSceneMode::Additive, Completion());
  for (int i = 0; i < 8; ++i) Tick();
  // Each load begins in the tick the previous one ends: A runs from 1 to 3, B from 3 to 5 and C
  // from 5 to 7. An agent held up by a null callback would delay or block C.
  EXPECT_EQ(journal, (std::vector<std::string>{"7 complete C loaded"}));
  EXPECT_TRUE(Loaded("A") && Loaded("B"));
}

}  // namespace
