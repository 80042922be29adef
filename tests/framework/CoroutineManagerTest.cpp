/*
 * Runs endless counting routines on the manager's channels and reads from the counters when each
 * one stopped. A channel is an index into the list of host agents, which the fixture fills with
 * six.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "framework/CoroutineManager.h"
#include "framework/CoroutineName.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// Never finishes by itself, so a counter that stands still means the routine was stopped. It
// counts once when started and once per frame.
engine::Routine CountFrames(int* count) {
  for (;;) {
    ++*count;
    co_await engine::NextFrame{};
  }
}

class CoroutineManagerTest : public FrameworkTest {
 protected:
  CoroutineManagerTest() {
    engine::GameObject* holder = engine::GameObject::Create("Coroutines");
    routines = holder->AddComponent<CoroutineManager>();
    // Drops the default entries, so that channel numbers match the hosts added below.
    routines->m_agents.clear();
    for (int i = 0; i < 6; ++i)
      routines->m_agents.emplace_back(
          engine::GameObject::Create("Host" + std::to_string(i), &holder->GetTransform())->AddComponent<CoroutionAgent>());
  }

  CoroutineManager* routines = nullptr;
  std::array<int, 6> counts{};
};

TEST_F(CoroutineManagerTest, StoppingAChannelLeavesTheOthersRunning) {
  for (int channel = 0; channel < 6; ++channel) routines->AddTask(channel, CountFrames(&counts[static_cast<std::size_t>(channel)]));
  int second = 0;
  routines->AddTask(static_cast<int>(CoroutineName::UI), CountFrames(&second));
  RunFrames(2);
  routines->RemoveAllTask(3);
  RunFrames(3);
  EXPECT_EQ(counts[3], 3);  // started at once, two frames, then stopped
  // Stopped together with channel 3, which is therefore the channel that UI names.
  EXPECT_EQ(second, 3);
  // One count at the start, then 2 and 3 frames, make 6.
  for (int channel : {0, 1, 2, 4, 5}) EXPECT_EQ(counts[static_cast<std::size_t>(channel)], 6) << channel;
  routines->RemoveAllTask();
  RunFrames(2);
  EXPECT_EQ(counts[0], 6);
}

TEST_F(CoroutineManagerTest, RemoveTaskStopsOneRoutine) {
  int kept = 0, stopped = 0;
  routines->AddTask(0, CountFrames(&kept));
  const engine::RoutineHandle handle = routines->AddTask(0, CountFrames(&stopped));
  ASSERT_TRUE(handle);
  RunFrame();
  routines->RemoveTask(0, handle);
  RunFrames(2);
  // One at the start plus one frame; the kept routine gets two frames more and reaches 4.
  EXPECT_EQ(stopped, 2);
  EXPECT_EQ(kept, 4);
}

TEST_F(CoroutineManagerTest, ChannelsWithoutHostDoNothing) {
  routines->m_agents.resize(3);  // the code's default: three hosts, channels 3 to 5 empty
  routines->m_agents[1] = nullptr;
  int ran = 0;
  // -1 and 6 are out of range, 1 has a null host, and 3 and 5 lie past the shortened list.
  for (int channel : {-1, 1, 3, 5, 6}) {
    EXPECT_FALSE(routines->AddTask(channel, CountFrames(&ran))) << channel;
    routines->RemoveTask(channel, engine::RoutineHandle{1});
    routines->RemoveAllTask(channel);
  }
  routines->RemoveAllTask();
  RunFrames(2);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(CoroutineManager().m_agents.size(), 3u);
}

}  // namespace
