/*
 * Checks when coroutine routines resume, in which order, and when their frames are freed. A host
 * component starts a routine, which runs at once to its first wait; running engine frames then
 * resumes it. Routines write to a journal that stamps entries with the frame number, so one
 * expected list covers both order and timing. The journal is held by pointer and must outlive the
 * routines that use it, including those whose guard writes to it on destruction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::Routine;
using engine::Time;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RoutineHost : public engine::Component {};

// Lines of the journal carry the number of the frame they were written in (the first is 1).
using Journal = std::vector<std::string>;
// The count is still 0 both before and during the first frame, so a note written at start and one
// written in frame 1 both end in "@1".
void Note(Journal* journal, const std::string& what) {
  journal->push_back(what + "@" + std::to_string(Time::FrameCount() + 1));
}

// Notes its end when its frame is freed, whether it ran to the end or was stopped.
struct FrameGuard {
  Journal* journal;
  std::string name;
  ~FrameGuard() { journal->push_back(name + " freed"); }
};

Routine Wait(Journal* journal, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  Note(journal, "waited");
}

class RoutineTest : public EngineTest {
 protected:
  // Routines belong to a component, so each test gets a host ready to start them.
  RoutineTest() { m_host = GameObject::Create("Host")->AddComponent<RoutineHost>(); }
  // Routines still waiting write to the journal as their frames go: free them while it lives.
  ~RoutineTest() override { engine::World::Current().Routines().Clear(); }
  std::size_t Running() { return engine::World::Current().Routines().RunningCount(); }
  RoutineHost* m_host;
  Journal m_journal;
};

TEST_F(RoutineTest, TimedWaitEndsInTheFirstFrameAtOrAfterItsTime) {
  struct Case {
    float seconds;
    float frame;
    int expectedFrame;
  };
  // The expected frame is the first whose summed time reaches the wait: 0.05 s in steps of 0.02 s
  // passes 0.02 and 0.04 and ends at 0.06, in frame 3. A frame longer than the wait ends it in
  // frame 1.
  const std::vector<Case> cases = {
      {0.5f, 0.125f, 4},
      // Decimal lengths that float rounding puts a hair apart must not cost a frame.
      {0.3f, 0.1f, 3},
      {1.0f, 1.0f / 60.0f, 60},
      {0.05f, 0.02f, 3},
      {0.2f, 0.25f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s in frames of " + std::to_string(c.frame) + " s");
    // Starts each case with a fresh clock and frame count. The old host goes with the old engine,
    // so a new one is made.
    RestartEngine({});
    m_host = GameObject::Create("Host")->AddComponent<RoutineHost>();
    Journal journal;
    m_host->StartRoutine(Wait(&journal, c.seconds));
    // The two extra frames would reveal a routine that resumed late or more than once.
    for (int frame = 1; frame <= c.expectedFrame + 2; ++frame) RunFrame(c.frame);
    EXPECT_THAT(journal, ElementsAre("waited@" + std::to_string(c.expectedFrame)));
  }
}

TEST_F(RoutineTest, TimedWaitsFollowTheTimeScale) {
  Time::SetTimeScale(0.5f);
  m_host->StartRoutine(Wait(&m_journal, 0.25f));
  // At half speed a frame of 0.125 s counts as 0.0625 s, so 0.25 s takes four frames.
  RunFrames(6, 0.125f);
  EXPECT_THAT(m_journal, ElementsAre("waited@4"));
}

Routine Frames(Journal* journal) {
  Note(journal, "begin");
  for (int i = 0; i < 3; ++i) {
    co_await engine::NextFrame{};
    Note(journal, "next");
  }
}

TEST_F(RoutineTest, StartRunsToTheFirstWaitAndNextFrameResumesOncePerFrame) {
  // No frame has run yet when the next line finds "begin@1", so the start itself runs the first
  // step.
  m_host->StartRoutine(Frames(&m_journal));
  EXPECT_THAT(m_journal, ElementsAre("begin@1"));
  RunFrames(5);
  EXPECT_THAT(m_journal, ElementsAre("begin@1", "next@1", "next@2", "next@3"));
  EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, StartedDuringAFrameResumesInTheNextFrame) {
  class Starter : public engine::Component {
   public:
    void Update() override {
      // The routine's first step runs inside this Update call, in the middle of a frame.
      if (!started) StartRoutine(Frames(journal));
      started = true;
    }
    Journal* journal = nullptr;
    bool started = false;
  };
  RunFrame();
  // The journal has to be set before the component's first Update, which hands it to the routine.
  GameObject::Create("Starter")->AddComponent<Starter>()->journal = &m_journal;
  RunFrames(4);
  // Started in the Update of frame 2; the routine phase of frame 2 does not resume it again.
  EXPECT_THAT(m_journal, ElementsAre("begin@2", "next@3", "next@4", "next@5"));
}

// The predicate keeps pointers to the caller's variables, so both must live as long as the routine
// waits.
Routine Until(Journal* journal, const bool* flag, int* checks) {
  co_await engine::WaitUntil{[flag, checks] {
    ++*checks;
    return *flag;
  }};
  Note(journal, "until");
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstFrameThePredicateHolds) {
  bool flag = false;
  int checks = 0;
  m_host->StartRoutine(Until(&m_journal, &flag, &checks));
  EXPECT_EQ(checks, 1) << "checked once when it is awaited";
  RunFrames(3);
  // One check at the await plus one in each of three frames makes 4.
  EXPECT_EQ(checks, 4) << "then once per frame";
  EXPECT_THAT(m_journal, IsEmpty());
  flag = true;
  // Frame 4 makes the fifth check, which succeeds; frame 5 adds none because the routine has
  // ended.
  RunFrames(2);
  EXPECT_THAT(m_journal, ElementsAre("until@4"));
  EXPECT_EQ(checks, 5);

  // Already true: no wait at all.
  m_journal.clear();
  m_host->StartRoutine(Until(&m_journal, &flag, &checks));
  // Five frames have passed, so the note is stamped 6 although no further frame has run.
  EXPECT_THAT(m_journal, ElementsAre("until@6"));
}

Routine Inner(Journal* journal) {
  FrameGuard guard{journal, "inner"};
  Note(journal, "inner begin");
  co_await engine::NextFrame{};
  Note(journal, "inner end");
}

// Awaiting a nested routine starts it at once and suspends this one until the nested one ends.
Routine Outer(Journal* journal) {
  FrameGuard guard{journal, "outer"};
  Note(journal, "outer begin");
  co_await Inner(journal);
  Note(journal, "outer after inner");
  co_await Inner(journal);
  Note(journal, "outer end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndThenTheOuterGoesOnInTheSameFrame) {
  m_host->StartRoutine(Outer(&m_journal));
  RunFrames(4);
  // Frame 1 ends the first inner routine, frees it, continues the outer one and starts the second
  // inner one up to its wait. That wait takes until frame 2, where both end.
  EXPECT_THAT(m_journal, ElementsAre("outer begin@1", "inner begin@1", "inner end@1", "inner freed", "outer after inner@1",
                                     "inner begin@1", "inner end@2", "inner freed", "outer end@2", "outer freed"));
  EXPECT_EQ(Running(), 0u);
}

// Has no end of its own, so its guard reports only a stop or a cleanup. The name is taken by value
// so that the coroutine frame owns it across waits.
Routine Ticker(Journal* journal, std::string name) {
  FrameGuard guard{journal, name};
  for (;;) {
    co_await engine::NextFrame{};
    Note(journal, name);
  }
}

TEST_F(RoutineTest, StopOneRoutineOrAllOfAHost) {
  auto* otherHost = GameObject::Create("Other")->AddComponent<RoutineHost>();
  const engine::RoutineHandle a = m_host->StartRoutine(Ticker(&m_journal, "a"));
  const engine::RoutineHandle b = m_host->StartRoutine(Ticker(&m_journal, "b"));
  otherHost->StartRoutine(Ticker(&m_journal, "c"));
  EXPECT_NE(a, b);
  RunFrame();
  EXPECT_THAT(m_journal, ElementsAre("a@1", "b@1", "c@1"));
  m_journal.clear();

  m_host->StopRoutine(a);
  // The frame is freed during the stop call, not in the next frame.
  EXPECT_THAT(m_journal, ElementsAre("a freed"));
  RunFrame();
  EXPECT_THAT(m_journal, ElementsAre("a freed", "b@2", "c@2"));
  m_journal.clear();

  m_host->StopRoutine(a);  // stopped already: nothing happens
  m_host->StopAllRoutines();
  EXPECT_THAT(m_journal, ElementsAre("b freed"));
  RunFrame();
  EXPECT_THAT(m_journal, ElementsAre("b freed", "c@3"));
  // Only "c" is left, since it belongs to the other host. The fixture's destructor frees it.
  EXPECT_EQ(Running(), 1u);
}

// Takes a pointer to the handle because the handle exists only after StartRoutine returns. The
// first wait puts the read of it after that assignment.
Routine StopsItself(Journal* journal, RoutineHost* host, engine::RoutineHandle* self) {
  FrameGuard guard{journal, "self"};
  co_await engine::NextFrame{};
  Note(journal, "before stop");
  // A running coroutine cannot be freed from within its own step, so the code goes on to the next
  // wait and the frame is freed there.
  host->StopRoutine(*self);
  Note(journal, "after stop, same step");
  co_await engine::NextFrame{};
  Note(journal, "never");
}

TEST_F(RoutineTest, ARoutineStoppingItselfEndsAtItsNextWait) {
  engine::RoutineHandle handle;
  handle = m_host->StartRoutine(StopsItself(&m_journal, m_host, &handle));
  RunFrames(3);
  EXPECT_THAT(m_journal, ElementsAre("before stop@1", "after stop, same step@1", "self freed"));
}

TEST_F(RoutineTest, StoppingWhileANestedRoutineWaitsFreesBoth) {
  const auto handle = m_host->StartRoutine(Outer(&m_journal));
  // Drops the begin entries from the start, leaving only what frame 1 writes.
  m_journal.clear();
  RunFrame();
  EXPECT_THAT(m_journal, ElementsAre("inner end@1", "inner freed", "outer after inner@1", "inner begin@1"));
  m_journal.clear();
  m_host->StopRoutine(handle);
  // Stopping by the outer handle also ends the nested wait, and the inner frame goes first.
  EXPECT_THAT(m_journal, ElementsAre("inner freed", "outer freed"));
}

TEST_F(RoutineTest, ARoutineWhoseHostIsDestroyedEndsSilently) {
  struct Case {
    const char* name;
    std::function<void(RoutineHost*)> destroy;
    std::vector<std::string> expected;
  };
  // Each way of losing the host is applied after frame 1. The first three take effect before frame
  // 2, so only "tick@1" is written; the last lets one more tick through.
  const std::vector<Case> cases = {
      {"object destroyed at once", [](RoutineHost* host) { GameObject::DestroyImmediate(&host->GetGameObject()); },
       {"tick@1", "tick freed"}},
      {"component destroyed at once", [](RoutineHost* host) { GameObject::DestroyImmediate(host); },
       {"tick@1", "tick freed"}},
      {"object deactivated", [](RoutineHost* host) { host->GetGameObject().SetActive(false); },
       {"tick@1", "tick freed"}},
      // Destruction at the end of frame 2: its routine phase still runs the host's routines.
      {"object destroyed at frame end", [](RoutineHost* host) { GameObject::Destroy(&host->GetGameObject()); },
       {"tick@1", "tick@2", "tick freed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartEngine({});
    auto* host = GameObject::Create("Host")->AddComponent<RoutineHost>();
    Journal journal;
    // Would end in frame 3, at 0.06 s, by which time the host is gone in each case. This routine
    // has no guard, so it leaves no entry at all.
    host->StartRoutine(Wait(&journal, 0.05f));
    host->StartRoutine(Ticker(&journal, "tick"));
    RunFrame(0.02f);
    c.destroy(host);
    // Runs well past the 0.05 s wait, so a routine that survived its host would show in the
    // journal.
    RunFrames(5, 0.02f);
    EXPECT_EQ(journal, c.expected) << "nothing after the waits ran";
    EXPECT_EQ(Running(), 0u);
  }
}

}  // namespace
