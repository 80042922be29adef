/*
 * Pins down the order of work inside a frame and how frame lengths turn into fixed steps. Recorder
 * components write a line per hook into a journal owned by the test, and the tests compare that
 * journal with the expected lines; a step counter serves where only the number of steps matters.
 * Time left over from one frame counts toward the next, so the frames in a test form a sequence
 * and cannot be reordered. The journal has to outlive the frames that write to it, since
 * components and routines hold a plain pointer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/platform/FrameInput.h"
#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::Time;
using ::testing::ElementsAreArray;

// Writes one line per hook with the tick counter and the step length it saw.
class PhaseRecorder : public engine::Component {
 public:
  explicit PhaseRecorder(std::vector<std::string>* journal = nullptr) : m_journal(journal) {}

  // Starting the routine runs it at once up to its first wait, so its first line follows directly
  // after the Start line, with the same tick.
  void Start() override {
    Write("Start");
    StartRoutine(Loop(m_journal));
  }
  void FixedUpdate() override { Write("Fixed"); }
  void Update() override { Write("Update"); }
  void LateUpdate() override { Write("Late"); }

 private:
  void Write(const std::string& hook) {
    m_journal->push_back(hook + " tick=" + std::to_string(Time::TickCount()) +
                         " dt=" + std::to_string(Time::DeltaTime()) + (Time::InFixedStep() ? " fixed" : ""));
  }
  // Static, with the journal passed in: the coroutine keeps its own copy of the pointer and does
  // not reach through the component between waits.
  static engine::Routine Loop(std::vector<std::string>* journal) {
    // Never ends by itself; each pass writes one line and then waits for the next frame.
    for (;;) {
      journal->push_back("Routine tick=" + std::to_string(Time::TickCount()));
      co_await engine::NextFrame{};
    }
  }

  std::vector<std::string>* m_journal;
};

class FrameOrderTest : public EngineTest {};

// Must format exactly as PhaseRecorder::Write does, because lines are compared as text.
// Hook("Fixed", 2, 0.02f, true) gives "Fixed tick=2 dt=0.020000 fixed".
std::string Hook(const std::string& name, int tick, float dt, bool fixed = false) {
  return name + " tick=" + std::to_string(tick) + " dt=" + std::to_string(dt) + (fixed ? " fixed" : "");
}

TEST_F(FrameOrderTest, FixedStepsThenUpdateThenRoutinesThenLateUpdateInEveryFrame) {
  std::vector<std::string> journal;
  engine::GameObject::Create("Recorder")->AddComponent<PhaseRecorder>(&journal);
  const float step = Time::FixedDeltaTime();

  struct Frame {
    float delta;
    std::vector<std::string> expected;
  };
  // The tick goes up by one for each fixed step and once for the update; routines and LateUpdate
  // share the update's tick. So frame 2 has steps at 2 and 3 and its update at 4, and frame 3 has
  // steps 5 to 9 and its update at 10.
  const std::vector<Frame> frames = {
      // 1/60 s: not a whole fixed step yet. Start comes first, its routine runs to its first wait.
      {1.0f / 60.0f,
       {Hook("Start", 0, 1.0f / 60.0f), "Routine tick=0", Hook("Update", 1, 1.0f / 60.0f),
        Hook("Late", 1, 1.0f / 60.0f)}},
      // 1/30 s on top of the 1/60 carried over: two fixed steps.
      {1.0f / 30.0f,
       {Hook("Fixed", 2, step, true), Hook("Fixed", 3, step, true), Hook("Update", 4, 1.0f / 30.0f),
        "Routine tick=4", Hook("Late", 4, 1.0f / 30.0f)}},
      // Half a second asks for 25 steps; the cap runs 5 and drops the rest.
      {0.5f,
       {Hook("Fixed", 5, step, true), Hook("Fixed", 6, step, true), Hook("Fixed", 7, step, true),
        Hook("Fixed", 8, step, true), Hook("Fixed", 9, step, true), Hook("Update", 10, 0.5f), "Routine tick=10",
        Hook("Late", 10, 0.5f)}},
      // No backlog after the cap: one step, as the remainder plus 1/60 makes.
      {1.0f / 60.0f,
       {Hook("Fixed", 11, step, true), Hook("Update", 12, 1.0f / 60.0f), "Routine tick=12",
        Hook("Late", 12, 1.0f / 60.0f)}},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    journal.clear();
    // The count goes up once the frame is over: the first frame runs with 0 and leaves 1.
    EXPECT_EQ(Time::FrameCount(), static_cast<std::int64_t>(i));
    RunFrame(frames[i].delta);
    EXPECT_THAT(journal, ElementsAreArray(frames[i].expected));
    EXPECT_EQ(Time::FrameCount(), static_cast<std::int64_t>(i + 1));
  }
}

// Something that follows what others move in their fixed step runs after all of them, in the same
// step, even when it was created first.
class StepJournal : public engine::Component {
 public:
  void FixedUpdate() override { journal->push_back(GetGameObject().GetName() + " fixed"); }
  // Has to be set before the first fixed step, which uses it unchecked.
  std::vector<std::string>* journal = nullptr;
};
// Inherits FixedUpdate as well, so it writes two lines per step and shows where both hooks fall.
class LateStepJournal : public StepJournal {
 public:
  void LateFixedUpdate() override { journal->push_back(GetGameObject().GetName() + " late fixed"); }
};

TEST_F(FrameOrderTest, LateFixedUpdateRunsInEachStepAfterEveryFixedUpdate) {
  std::vector<std::string> journal;
  engine::GameObject::Create("Camera")->AddComponent<LateStepJournal>()->journal = &journal;
  engine::GameObject::Create("Rider")->AddComponent<StepJournal>()->journal = &journal;
  RunFrame(1.0f / 60.0f);  // started, no whole step yet
  journal.clear();
  // 1/60 carried over plus 1/30 makes 0.05 s: two steps of 0.02 s with 0.01 s left. Two steps in
  // one frame show that the late hook runs within each step and not once after both.
  RunFrame(1.0f / 30.0f);  // two steps
  EXPECT_THAT(journal, ElementsAreArray({"Camera fixed", "Rider fixed", "Camera late fixed", "Camera fixed",
                                         "Rider fixed", "Camera late fixed"}));
}

// Counts fixed steps per frame for a run of frame lengths, with the engine's cap.
class StepCounter : public engine::Component {
 public:
  void FixedUpdate() override { ++steps; }
  int steps = 0;
};

// Uses no fixture, since each case needs an engine with its own cap.
TEST(FixedStepTest, StepsPerFrameFollowTheAccumulatedTimeUpToTheCap) {
  struct Case {
    const char* name;
    int maxSteps;
    std::vector<float> deltas;
    std::vector<int> expectedSteps;
  };
  // In the capped case 1/30 s gives one step and leaves 0.0133; adding 0.2 asks for ten, of which
  // five run. The part below a whole step survives, so 0.0133 plus 1/60 makes 0.03 and one more
  // step. Dropping that part too would give zero.
  const std::vector<Case> cases = {
      {"sixty per second", 5, {1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f, 1 / 60.f}, {0, 1, 1, 1, 1, 1}},
      {"exactly one step per frame", 5, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
      {"half a step per frame", 5, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
      {"long frame capped, backlog dropped", 5, {1 / 30.f, 0.2f, 1 / 60.f}, {1, 5, 1}},
      {"smaller cap", 2, {0.1f, 0.02f}, {2, 1}},
      {"frame of zero length", 5, {0.0f, 0.02f}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::EngineSettings settings;
    settings.maxFixedStepsPerFrame = c.maxSteps;
    // A fresh engine per case starts with no accumulated time, so no case inherits the remainder
    // of the one before.
    engine::Engine engine(settings);
    auto* counter = engine::GameObject::Create("Counter")->AddComponent<StepCounter>();
    std::vector<int> steps;
    for (float delta : c.deltas) {
      counter->steps = 0;
      engine::FrameInput frame;
      frame.deltaSeconds = delta;
      engine.RunFrame(frame);
      steps.push_back(counter->steps);
    }
    EXPECT_EQ(steps, c.expectedSteps);
  }
}

TEST_F(FrameOrderTest, TimeScaleSlowsGameTimeAndFixedStepsButNotRealTime) {
  auto* counter = engine::GameObject::Create("Counter")->AddComponent<StepCounter>();
  Time::SetTimeScale(0.5f);
  // Each frame adds 0.01 s of scaled time, so four frames make 0.04 s and two fixed steps.
  RunFrames(4, 0.02f);
  EXPECT_EQ(counter->steps, 2);
  // The expected value widens 0.02f to double, as the float is not exactly 0.02 and a double
  // literal would fail this tight comparison.
  EXPECT_DOUBLE_EQ(Time::GameTime(), 4 * 0.5 * static_cast<double>(0.02f));
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.02f);
  EXPECT_DOUBLE_EQ(Time::UnscaledTime(), 4 * static_cast<double>(0.02f));

  // At scale zero frames still run but add no game time, so neither the clock nor the step count
  // moves.
  Time::SetTimeScale(0.0f);
  RunFrames(3, 0.02f);
  EXPECT_EQ(counter->steps, 2);
  EXPECT_DOUBLE_EQ(Time::GameTime(), 4 * 0.5 * static_cast<double>(0.02f));
}

TEST_F(FrameOrderTest, BrokenFrameTimesCountAsZero) {
  auto* counter = engine::GameObject::Create("Counter")->AddComponent<StepCounter>();
  for (float broken : {-0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    RunFrame(broken);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
  }
  EXPECT_EQ(Time::GameTime(), 0.0);
  EXPECT_EQ(Time::UnscaledTime(), 0.0);
  EXPECT_EQ(counter->steps, 0);
  // A sound frame afterwards shows that nothing broken was kept: a NaN or infinity added to the
  // accumulated time would stay there and spoil every later frame.
  RunFrame(0.02f);
  EXPECT_EQ(counter->steps, 1);
  EXPECT_DOUBLE_EQ(Time::GameTime(), static_cast<double>(0.02f));
}

TEST_F(FrameOrderTest, FrameServicesRunAfterInputAndBeforeTheFixedSteps) {
  std::vector<std::string> journal;
  GetEngine().AddFrameService([&] {
    // The bool is written as 1 or 0, so "key=1" proves that the frame's key events were applied
    // before the service ran.
    journal.push_back("service key=" + std::to_string(engine::Input::GetKeyDown(engine::KeyCode::Space)));
  });
  engine::GameObject::Create("Recorder")->AddComponent<PhaseRecorder>(&journal);
  engine::FrameInput frame;
  // Exactly one fixed step long, so the very first frame already has a step to place the service
  // against.
  frame.deltaSeconds = 0.02f;
  frame.keyEvents.push_back({engine::KeyCode::Space, true});
  GetEngine().RunFrame(frame);
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "service key=1");
  EXPECT_EQ(journal[1], Hook("Start", 0, 0.02f));
  EXPECT_EQ(journal[3], Hook("Fixed", 1, 0.02f, true));
}

}  // namespace
