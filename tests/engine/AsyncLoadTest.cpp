/*
 * Checks in which frame an asynchronous load ends, and that its callback runs on the main thread
 * inside a frame. The background worker does the reading, but a result is handed over only by a
 * frame's poll, so the tests hold the worker, let it go, or run frames until the load is done. A
 * resource is done at the poll that takes over its read, while a scene needs one more frame to
 * build its objects. The last fixture sets a run seed, under which the hand-over frames are fixed
 * and do not depend on the worker's speed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/BackgroundWorker.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::AsyncOperation;
using engine::LoadSceneMode;
using engine::Resources;
using engine::TextAsset;
using engine::Time;
using ::testing::ElementsAre;

// Holds the background worker busy until released, so a test decides when a read can finish.
class WorkerGate {
 public:
  explicit WorkerGate(engine::BackgroundWorker& worker) : m_worker(worker) {
    // Reads queued after this job wait behind it until m_open is set. share() turns the future
    // into one that can be copied, so the lambda holding it can be copied too.
    m_blocked = worker.Submit([opened = m_open.get_future().share()] { opened.wait(); });
  }
  // Opening here keeps a test that returns early on a failed assertion from leaving the worker
  // blocked for good.
  ~WorkerGate() { Open(); }
  void Open() {
    // Setting a promise twice throws, and the destructor calls Open again after a test has done
    // so; the flag turns that second call into nothing.
    if (m_opened) return;
    m_opened = true;
    m_open.set_value();
    m_blocked.wait();
  }
  // Returns once every job queued before this call has run.
  void Drain() { m_worker.Submit([] {}).wait(); }

 private:
  engine::BackgroundWorker& m_worker;
  std::promise<void> m_open;
  std::future<void> m_blocked;
  bool m_opened = false;
};

// What Watch records about an operation's end. A frame of -1 means that the callback has not run.
struct Completion {
  int calls = 0;
  std::int64_t frame = -1;
  bool mainThread = false;
};

// The callback writes into completion by reference, so that object must live until the operation
// has ended. Watch has to be called from the main thread, because the thread it runs on is the one
// the callback is compared with.
void Watch(AsyncOperation& operation, Completion& completion) {
  const auto mainThread = std::this_thread::get_id();
  operation.OnCompleted([&completion, mainThread](AsyncOperation&) {
    ++completion.calls;
    // During a frame the count covers the frames before it, so adding one gives the running
    // frame's number from 1: in the fourth RunFrame the count is 3 and 4 is recorded.
    completion.frame = Time::FrameCount() + 1;
    completion.mainThread = std::this_thread::get_id() == mainThread && Time::InFrame();
  });
}

class AsyncLoadTest : public EngineTest {
 protected:
  AsyncLoadTest() {
    WriteFile("Data/Hello.txt", "hello");
    WriteFile("Scenes/Game.json", R"({"objects": [{"name": "Race"}]})");
    WriteFile("Scenes/Bonus.json", R"({"objects": [{"name": "Bonus"}]})");
  }
};

TEST_F(AsyncLoadTest, ResourceLoadCompletesAtAFramePollOnTheMainThreadWithProgressBefore) {
  WorkerGate gate(GetEngine().GetWorker());
  auto request = Resources::LoadAsync<TextAsset>("Data/Hello");
  Completion completion;
  Watch(*request, completion);
  EXPECT_FALSE(request->IsDone());
  EXPECT_LT(request->Progress(), 1.0f);

  RunFrames(3);  // the read cannot finish: the worker is held
  EXPECT_FALSE(request->IsDone());
  EXPECT_FLOAT_EQ(request->Progress(), 0.5f);
  EXPECT_EQ(completion.calls, 0);

  gate.Open();
  // Open releases the worker, and Drain waits for the read queued behind the gate. The file has
  // therefore been read at this point, and nothing but a poll is still lacking.
  gate.Drain();
  EXPECT_FALSE(request->IsDone()) << "handed over only at a frame's poll";
  RunFrame();
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->Failed());
  EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.frame, 4);
  EXPECT_TRUE(completion.mainThread);
  ASSERT_NE(request->Get<TextAsset>(), nullptr);
  EXPECT_EQ(request->Get<TextAsset>()->Text(), "hello");
  EXPECT_EQ(Resources::Load<TextAsset>("Data/Hello"), request->Get<TextAsset>()) << "cached";

  // A callback added after the end runs at once.
  int late = 0;
  request->OnCompleted([&late](AsyncOperation&) { ++late; });
  EXPECT_EQ(late, 1);
}

TEST_F(AsyncLoadTest, CachedOrFailedResourceLoadsStillWaitForTheNextFrame) {
  auto cached = Resources::Load<TextAsset>("Data/Hello");
  auto again = Resources::LoadAsync<TextAsset>("Data/Hello");
  auto missing = Resources::LoadAsync<TextAsset>("Data/Missing");
  EXPECT_FALSE(again->IsDone());
  EXPECT_FALSE(missing->IsDone());
  engine::LogRecorder log;
  // The missing file's read may take a while on a busy machine: frames until it is handed over.
  for (int frame = 0; frame < 500 && !missing->IsDone(); ++frame) {
    RunFrame();
    if (!missing->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(again->IsDone());
  EXPECT_EQ(again->Get<TextAsset>(), cached);
  ASSERT_TRUE(missing->IsDone());
  EXPECT_TRUE(missing->Failed());
  EXPECT_EQ(missing->Error(), "no TextAsset at resource path \"Data/Missing\"");
  EXPECT_EQ(missing->GetAsset(), nullptr);
  // The failure is logged once, with the same text as Error(), and the cached load adds nothing to
  // the log.
  EXPECT_THAT(log.Texts(), ElementsAre("no TextAsset at resource path \"Data/Missing\""));
}

TEST_F(AsyncLoadTest, ResourceLoadOfAPathCachedAsAnotherKindMakesItsOwnKind) {
  WriteFile("Prefab/Thing.json", R"({"name": "Thing"})");
  // This puts a TextAsset into the cache under the path. The request below asks for another kind
  // at the same path and must not be handed this one.
  auto text = Resources::Load<TextAsset>("Prefab/Thing");
  ASSERT_NE(text, nullptr);
  auto request = Resources::LoadAsync<engine::ObjectTemplate>("Prefab/Thing");
  // With neither gate nor seed the hand-over frame depends on how long the read takes, so frames
  // run until the load is done. The limit of 500 makes a load that never ends fail the assertion
  // below instead of hanging the test.
  for (int frame = 0; frame < 500 && !request->IsDone(); ++frame) {
    RunFrame();
    if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(request->IsDone());
  EXPECT_EQ(request->Get<TextAsset>(), nullptr);
  auto made = request->Get<engine::ObjectTemplate>();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Root().GetName(), "Thing");
  // Both kinds stay cached side by side under one path; loading the second does not push out the
  // first.
  EXPECT_EQ(Resources::Load<TextAsset>("Prefab/Thing"), text);
  EXPECT_EQ(Resources::Load<engine::ObjectTemplate>("Prefab/Thing"), made);
}

TEST_F(AsyncLoadTest, SceneLoadReadsThenActivatesAtTheFollowingFrame) {
  WorkerGate gate(GetEngine().GetWorker());
  auto load = GetEngine().GetScenes().LoadSceneAsync("Game");
  ASSERT_NE(load, nullptr);
  Completion completion;
  Watch(*load, completion);
  RunFrames(2);
  EXPECT_FLOAT_EQ(load->Progress(), 0.5f);
  EXPECT_EQ(engine::World::Current().FindScene("Game"), nullptr);

  gate.Open();
  gate.Drain();
  // The poll in this frame takes over the text that was read and raises the progress to 0.9, and
  // the next frame builds the objects. Two held frames, one for the read and one for the building
  // make the 4 expected below.
  RunFrame();
  EXPECT_FALSE(load->IsDone());
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  EXPECT_EQ(engine::World::Current().FindScene("Game"), nullptr) << "objects are built a frame later";
  RunFrame();
  ASSERT_TRUE(load->IsDone());
  EXPECT_FALSE(load->Failed());
  EXPECT_EQ(completion.calls, 1);
  EXPECT_EQ(completion.frame, 4);
  EXPECT_TRUE(completion.mainThread);
  ASSERT_NE(load->GetScene(), nullptr);
  EXPECT_EQ(load->GetScene()->GetName(), "Game");
  EXPECT_EQ(engine::World::Current().ActiveScene(), load->GetScene());
  EXPECT_NE(load->GetScene()->FindRoot("Race"), nullptr);
}

TEST_F(AsyncLoadTest, DamagedSceneFailsAtActivationWithTheLoaderError) {
  // The text is 29 bytes long and breaks off after a comma, so the parser reports byte 30, the
  // position just past its end.
  WriteFile("Scenes/Damaged.json", R"({"objects": [{"name": "Race",)");
  auto load = GetEngine().GetScenes().LoadSceneAsync("Damaged");
  ASSERT_NE(load, nullptr);
  engine::LogRecorder log;
  for (int frame = 0; frame < 500 && !load->IsDone(); ++frame) {
    RunFrame();
    if (!load->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(load->IsDone());
  EXPECT_TRUE(load->Failed());
  EXPECT_EQ(load->GetScene(), nullptr);
  ASSERT_EQ(log.Texts().size(), 1u);
  EXPECT_EQ(log.Texts()[0], load->Error());
  EXPECT_THAT(load->Error(), ::testing::StartsWith(FilePath("Scenes/Damaged.json") + ": malformed JSON at byte 30: "));
  // A failed load leaves no scene behind, not even an empty one.
  EXPECT_TRUE(engine::World::Current().LoadedScenes().empty());
}

TEST_F(AsyncLoadTest, OperationsAskedForByAFrameServiceAreNotDoneInThatFrame) {
  auto cached = Resources::Load<TextAsset>("Data/Hello");
  ASSERT_NE(GetEngine().GetScenes().LoadScene("Game"), nullptr);
  std::shared_ptr<engine::ResourceRequest> request;
  std::shared_ptr<engine::SceneOperation> unload;
  // Frame services run before the loaders' poll of the same frame.
  GetEngine().AddFrameService([&] {
    // The service runs again in the second frame. Without this guard it would replace the request
    // with a new one, which would not be done when the test looks.
    if (request) return;
    request = Resources::LoadAsync<TextAsset>("Data/Hello");
    unload = GetEngine().GetScenes().UnloadSceneAsync("Game");
  });
  RunFrame();
  ASSERT_TRUE(request && unload);
  EXPECT_FALSE(request->IsDone());
  EXPECT_FALSE(unload->IsDone());
  // An unload is put off like a load: the scene stays in the world through the frame that asked
  // for its removal.
  EXPECT_NE(engine::World::Current().FindScene("Game"), nullptr);
  RunFrame();
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->Get<TextAsset>(), cached);
  EXPECT_TRUE(unload->IsDone());
  EXPECT_EQ(engine::World::Current().FindScene("Game"), nullptr);
}

// With a run seed, hand-over frames do not depend on how fast the worker is.
class SeededAsyncLoadTest : public AsyncLoadTest {
 protected:
  // The base constructor has written the asset files by now, so the restarted engine finds them.
  SeededAsyncLoadTest() { RestartEngine(engine::EngineSettings{.seed = 7}); }
};

TEST_F(SeededAsyncLoadTest, LoadsHandOverAtFixedFramesHoweverSlowTheWorkerIs) {
  // A slow worker: busy for a while before it reads anything.
  GetEngine().GetWorker().Submit([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
  auto resource = Resources::LoadAsync<TextAsset>("Data/Hello");
  auto scene = GetEngine().GetScenes().LoadSceneAsync("Game");
  auto additive = GetEngine().GetScenes().LoadSceneAsync("Bonus", LoadSceneMode::Additive);
  Completion resourceDone;
  Completion sceneDone;
  Watch(*resource, resourceDone);
  Watch(*scene, sceneDone);

  // The worker's first job sleeps for 30 ms before any read can start, yet the resource must be
  // done when this one frame returns. With a seed the frame therefore has to wait for the reads
  // rather than put the hand-over off.
  RunFrame();
  EXPECT_TRUE(resource->IsDone());
  EXPECT_EQ(resourceDone.frame, 1);
  EXPECT_FLOAT_EQ(scene->Progress(), 0.9f);
  EXPECT_FLOAT_EQ(additive->Progress(), 0.9f);
  RunFrame();
  EXPECT_TRUE(scene->IsDone());
  EXPECT_TRUE(additive->IsDone());
  EXPECT_EQ(sceneDone.frame, 2);
  std::vector<std::string> names;
  for (engine::Scene* loaded : engine::World::Current().LoadedScenes()) names.push_back(loaded->GetName());
  // The single load of Game comes first and Bonus is added to it. In the opposite order the single
  // load would have unloaded Bonus again.
  EXPECT_THAT(names, ElementsAre("Game", "Bonus"));
  EXPECT_EQ(engine::World::Current().ActiveScene()->GetName(), "Game");

  // A later single load unloads both: the finished operations no longer hand out their scenes.
  ASSERT_NE(scene->GetScene(), nullptr);
  // The new scene is also named Game, so the null expected below shows that the old operation does
  // not pass off the scene now loaded under that name as its own.
  ASSERT_NE(GetEngine().GetScenes().LoadScene("Game"), nullptr);
  EXPECT_EQ(scene->GetScene(), nullptr);
  EXPECT_EQ(additive->GetScene(), nullptr);
}

}  // namespace
