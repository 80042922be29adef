/*
 * Steps a behaviour graph one frame at a time and checks how it moves from node to node. The
 * fixture joins a race controller, whose state the start node waits for, with a behaviour
 * controller and a journal in which nodes record that they ran. A step first runs an engine frame,
 * so that key changes reach the input, and then updates the controller. A node that finishes in
 * one step is left only in the next, so a transition takes two steps. Further tests examine nodes
 * without a controller, and the BehaviorTest component, which steps its graph within the engine's
 * frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "behaviour/BehaviorController.h"
#include "behaviour/BehaviorNodeAttack.h"
#include "behaviour/BehaviorNodeDefence.h"
#include "behaviour/BehaviorNodeIdle.h"
#include "behaviour/BehaviorNodeRun.h"
#include "behaviour/BehaviorNodeStart.h"
#include "behaviour/BehaviorTest.h"
#include "engine/log/LogRecorder.h"
#include "engine/platform/FrameInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/GuiLayout.h"
#include "race/GameController.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::KeyCode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes the name of its node into a journal every time the node runs it.
class JournalAction final : public IAction {
 public:
  // Keeps a reference to the journal, which must outlive the action. The fixture declares the
  // journal before the actions, so it is destroyed after them.
  JournalAction(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}
  bool DoAction() override {
    m_journal.push_back(m_name);
    return true;
  }

 private:
  std::vector<std::string>& m_journal;
  std::string m_name;
};

// A race controller with no sub-controllers, and frames whose keys go through the engine's input
// before the controller under test takes its step.
class BehaviorTreeTest : public EngineTest {
 protected:
  BehaviorTreeTest() {
    race = engine::GameObject::Create("Race")->AddComponent<GameController>();
    RunFrame();  // the race controller's set-up: state Idle
  }

  // One frame with these key changes, then one controller step.
  void Step(std::vector<engine::KeyEvent> keys = {}) {
    engine::FrameInput frame;
    frame.keyEvents = std::move(keys);
    // The frame has to come before the update, because the nodes ask the input which keys went
    // down in the current frame. The other way round they would see a key one step late.
    GetEngine().RunFrame(frame);
    controller.Update();
  }
  static engine::KeyEvent Down(KeyCode key) { return {key, true}; }
  static engine::KeyEvent Up(KeyCode key) { return {key, false}; }

  std::string Current() const {
    const IBehaviorNode* node = controller.GetCurrentNode();
    return node ? node->ToString() : "none";
  }
  // The node's action writes its class name into the journal.
  template <class T>
  T* Add() {
    T* node = controller.AddNode<T>();
    // The actions vector owns the action and the node gets a bare pointer to it. The unique_ptr
    // keeps that address valid when the vector grows and moves its elements.
    actions.push_back(std::make_unique<JournalAction>(journal, node->ToString()));
    node->m_MyAction = actions.back().get();
    return node;
  }
  // The start node is where the controller falls back to when a finished node's edge is empty; the
  // current node is the one it steps next. Setting one does not stand in for the other, as the
  // last test shows with a graph that has no start node.
  void Begin(IBehaviorNode* start) {
    controller.SetStartNode(start);
    controller.SetCurrentNode(start);
  }

  GameController* race = nullptr;
  BehaviorController controller;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<JournalAction>> actions;
};

TEST_F(BehaviorTreeTest, StartIdleRunWaitsForTheRaceThenForIAndStaysInRun) {
  auto* start = Add<BehaviorNodeStart>();
  auto* idle = Add<BehaviorNodeIdle>();
  auto* run = Add<BehaviorNodeRun>();
  int runCallbacks = 0;
  // The callback refers to the local counter, so the controller must not be stepped once this test
  // body has ended.
  run->m_MyActionMKII = [&] {
    journal.push_back("callback");
    ++runCallbacks;
  };
  start->SetNextNode(idle);
  idle->SetNextNode(run);
  Begin(start);

  Step();
  Step();
  EXPECT_EQ(Current(), "BehaviorNodeStart") << "the race is not running yet";
  EXPECT_EQ(start->GetState(), BehaviorNodeState::None);

  race->OnStartGame();
  Step();
  EXPECT_EQ(Current(), "BehaviorNodeStart") << "finished in this step; the controller moves on in the next";
  EXPECT_EQ(start->GetState(), BehaviorNodeState::Succeed);
  // Clearing the journal here leaves just the entries of the next step, which shows that the old
  // node does not run again in the step that leaves it.
  journal.clear();
  Step();
  EXPECT_EQ(Current(), "BehaviorNodeIdle");
  EXPECT_EQ(start->GetState(), BehaviorNodeState::None) << "the old node is reset when the controller leaves it";
  EXPECT_THAT(journal, ElementsAre("BehaviorNodeIdle")) << "the new node runs in the step that switched to it";

  Step();
  EXPECT_EQ(Current(), "BehaviorNodeIdle");
  Step({Down(KeyCode::I)});
  EXPECT_EQ(idle->GetState(), BehaviorNodeState::Succeed) << "I went down in this frame";
  journal.clear();
  Step({Up(KeyCode::I)});
  EXPECT_EQ(Current(), "BehaviorNodeRun");
  EXPECT_EQ(idle->GetState(), BehaviorNodeState::None);
  EXPECT_THAT(journal, ElementsAre("BehaviorNodeRun", "callback")) << "the action first, then the callback";
  for (int i = 0; i < 5; ++i) Step({Down(KeyCode::I)});
  EXPECT_EQ(Current(), "BehaviorNodeRun") << "the run node never finishes";
  EXPECT_EQ(run->GetState(), BehaviorNodeState::None);
  // One call from the step that switched to the run node and five from the loop make 6.
  EXPECT_EQ(runCallbacks, 6);
}

TEST_F(BehaviorTreeTest, IdleSucceedsOnlyInTheFrameTheKeyGoesDown) {
  auto* idle = Add<BehaviorNodeIdle>();
  Begin(idle);
  Step({Down(KeyCode::I)});
  ASSERT_EQ(idle->GetState(), BehaviorNodeState::Succeed);
  Step();  // still held: back to the start node (itself), reset and not finished again
  EXPECT_EQ(idle->GetState(), BehaviorNodeState::None);
  Step();
  EXPECT_EQ(idle->GetState(), BehaviorNodeState::None);
}

TEST_F(BehaviorTreeTest, KeyNodesFollowTheirEdgesAndAnAbsentFailedEdgeLeadsToTheSucceedNode) {
  struct Case {
    const char* name;
    bool defence;       // a defence node instead of an attack node
    bool failedEdge;    // a failed edge of its own
    std::vector<KeyCode> held;
    const char* next;   // where the controller goes
  };
  // In the second row Shift+A makes the attack node fail; its failed edge was given as null, so
  // SetNextNode has filled it with the succeed node and the graph ends there. The third row
  // presses the same keys but has a failed edge of its own, and ends at that node.
  const Case cases[] = {
      {"A alone succeeds", false, false, {KeyCode::A}, "succeed"},
      {"Shift+A fails into the succeed node when the failed edge is absent", false, false,
       {KeyCode::LeftShift, KeyCode::A}, "succeed"},
      {"Shift+A fails into the failed edge when there is one", false, true, {KeyCode::LeftShift, KeyCode::A},
       "failed"},
      {"D alone succeeds", true, true, {KeyCode::D}, "succeed"},
      {"Shift+D fails", true, true, {KeyCode::LeftShift, KeyCode::D}, "failed"},
      {"the right Shift is not the left one", true, true, {KeyCode::RightShift, KeyCode::D}, "succeed"},
      {"Shift alone finishes nothing", false, true, {KeyCode::LeftShift}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BehaviorController graph;
    // The two calls return pointers to different node types, so one branch is cast to the common
    // base to give the conditional a single type.
    IBehaviorNode* node = c.defence ? static_cast<IBehaviorNode*>(graph.AddNode<BehaviorNodeDefence>())
                                    : graph.AddNode<BehaviorNodeAttack>();
    auto* succeed = graph.AddNode<BehaviorNodeRun>();
    auto* failed = graph.AddNode<BehaviorNodeRun>();
    node->SetNextNode(succeed, c.failedEdge ? failed : nullptr);
    EXPECT_EQ(succeed->GetPrevious(), node);
    graph.SetStartNode(node);
    graph.SetCurrentNode(node);

    std::vector<engine::KeyEvent> press, release;
    for (KeyCode key : c.held) {
      press.push_back(Down(key));
      release.push_back(Up(key));
    }
    // The press lets the node finish, and the update after the release makes the move. The release
    // matters for the next case too: the engine's input is shared by all cases, and a key still
    // down could not go down again.
    engine::FrameInput frame;
    frame.keyEvents = press;
    GetEngine().RunFrame(frame);
    graph.Update();
    frame.keyEvents = release;
    GetEngine().RunFrame(frame);
    graph.Update();
    const IBehaviorNode* now = graph.GetCurrentNode();
    // "none" means that the controller has stayed on the node under test. "?" covers a null or
    // unknown node, so that a failure prints a word instead of an address.
    const char* where = now == succeed ? "succeed" : now == failed ? "failed" : now == node ? "none" : "?";
    EXPECT_STREQ(where, c.next);
  }
}

TEST_F(BehaviorTreeTest, AFinishedNodeWithAnEmptyEdgeSendsTheControllerBackToTheStartNode) {
  auto* start = Add<BehaviorNodeStart>();
  auto* attack = Add<BehaviorNodeAttack>();
  start->SetNextNode(attack);
  attack->SetNextNode(nullptr);  // both edges empty, and no node to write a back-link into
  EXPECT_EQ(attack->GetNextSucceed(), nullptr);
  EXPECT_EQ(attack->GetNextFailed(), nullptr);
  Begin(start);
  race->OnStartGame();
  // The first step finishes the start node, as the race is running by now; the second moves on to
  // the attack node.
  Step();
  Step();
  ASSERT_EQ(Current(), "BehaviorNodeAttack");
  Step({Down(KeyCode::A)});
  ASSERT_EQ(attack->GetState(), BehaviorNodeState::Succeed);
  journal.clear();
  Step();
  EXPECT_EQ(Current(), "BehaviorNodeStart");
  EXPECT_EQ(attack->GetState(), BehaviorNodeState::None);
  EXPECT_THAT(journal, ElementsAre("BehaviorNodeStart"));
}

TEST_F(BehaviorTreeTest, EdgesAndBackLinks) {
  BehaviorNodeIdle from, succeed, failed, other;
  // Filling in an edge works one way only: a missing failed node is replaced by the succeed node,
  // while a missing succeed node stays null even when a failed node is given.
  from.SetNextNode(nullptr, &failed);
  EXPECT_EQ(from.GetNextSucceed(), nullptr);
  EXPECT_EQ(from.GetNextFailed(), &failed);
  EXPECT_EQ(failed.GetPrevious(), &from);
  other.SetNextNode(&succeed);
  EXPECT_EQ(other.GetNextFailed(), &succeed) << "no failed node: the failed edge leads to the succeed node";
  EXPECT_EQ(succeed.GetPrevious(), &other);
}

TEST_F(BehaviorTreeTest, RepeatingAStateWarnsOnceAndKeepsIt) {
  BehaviorNodeAttack node;
  engine::LogRecorder log;
  node.ChangeState(BehaviorNodeState::Succeed);
  EXPECT_THAT(log.Texts(), IsEmpty());
  node.ChangeState(BehaviorNodeState::Succeed);
  // The text names the node and both states and asks whether such a switch is normal. It is a
  // warning: the call still goes through and the state stays as it was.
  EXPECT_THAT(log.Lines(),
              ElementsAre(engine::LogLine{engine::LogLevel::Warning,
                                          "BehaviorNode(BehaviorNodeAttack)从(Succeed)切换到(Succeed)，状态切换是否正常？"}));
  EXPECT_EQ(node.GetState(), BehaviorNodeState::Succeed);
  EXPECT_TRUE(node.IsFinished());
  log.Clear();
  // The log is empty before this call, so the single warning expected below belongs to
  // ChangeState, and Reset warns of nothing itself.
  node.Reset();
  node.ChangeState(BehaviorNodeState::None);
  EXPECT_THAT(log.Texts(engine::LogLevel::Warning),
              ElementsAre("BehaviorNode(BehaviorNodeAttack)从(None)切换到(None)，状态切换是否正常？"));
}

TEST_F(BehaviorTreeTest, AnUnfinishedNodeHasNoNextNode) {
  BehaviorNodeDefence node, next;
  node.SetNextNode(&next);
  engine::LogRecorder log;
  EXPECT_EQ(node.GetNext(), nullptr);
  node.ChangeState(BehaviorNodeState::Normal);
  EXPECT_EQ(node.GetNext(), nullptr);
  // The message says that the node has not finished yet, so its next node cannot be decided. Both
  // None and Normal count as unfinished.
  EXPECT_THAT(log.Lines(), ElementsAre(engine::LogLine{engine::LogLevel::Error,
                                                       "BehaviorNode尚未结束，无法判断哪个Node为NextNode.State(None)"},
                                       engine::LogLine{engine::LogLevel::Error,
                                                       "BehaviorNode尚未结束，无法判断哪个Node为NextNode.State(Normal)"}));
  // SetNextNode was given no failed node, so the failed edge leads to next as well.
  node.ChangeState(BehaviorNodeState::Failed);
  EXPECT_EQ(node.GetNext(), &next);
}

TEST_F(BehaviorTreeTest, WithoutARaceControllerTheRaceIsNotRunning) {
  BehaviorNodeStart start;
  // The node is first shown to finish while a running race exists, so that the None at the end can
  // be put down to the missing controller alone.
  race->OnStartGame();
  start.Update();
  EXPECT_EQ(start.GetState(), BehaviorNodeState::Succeed);
  start.Reset();
  // From here on race points to a destroyed component, so nothing below may use it.
  engine::GameObject::DestroyImmediate(&race->GetGameObject());
  ASSERT_EQ(GameController::TheController(), nullptr);
  EXPECT_TRUE(start.Update());
  EXPECT_EQ(start.GetState(), BehaviorNodeState::None);
}

// The test component: no graph of its own, so no step and no label until one is built; the label
// is the current node's class name at font size 30, made in the GUI pass.
TEST_F(BehaviorTreeTest, TheTestComponentStepsAndShowsOnlyAGraphItWasGiven) {
  // Runs a GUI pass by hand and joins a label's text and font size, so that one comparison covers
  // both, as in "BehaviorNodeIdle@30".
  auto labels = [&] {
    engine::GuiLayout& gui = GetEngine().GetGui();
    gui.BeginPass();
    GetEngine().GetWorld().RunGui();
    std::vector<std::string> texts;
    for (const auto& label : gui.Labels()) texts.push_back(label.text + "@" + std::to_string(label.fontSize));
    return texts;
  };
  auto* test = engine::GameObject::Create("Behaviour")->AddComponent<BehaviorTest>();
  RunFrames(3);
  EXPECT_EQ(test->GetController().GetCurrentNode(), nullptr);
  EXPECT_THAT(labels(), IsEmpty());

  // A graph whose only node finishes into an empty edge with no start node to fall back to.
  auto* idle = test->GetController().AddNode<BehaviorNodeIdle>();
  test->GetController().SetCurrentNode(idle);
  RunFrame();
  EXPECT_THAT(labels(), ElementsAre("BehaviorNodeIdle@30"));
  engine::FrameInput frame;
  frame.keyEvents = {Down(KeyCode::I)};
  GetEngine().RunFrame(frame);
  EXPECT_EQ(idle->GetState(), BehaviorNodeState::Succeed);
  // The first of these frames leaves the finished node; its edge is empty and there is no start
  // node, so the current node becomes null. The other two show that stepping a graph without a
  // current node leaves it that way.
  RunFrames(3);
  EXPECT_EQ(test->GetController().GetCurrentNode(), nullptr);
  EXPECT_EQ(idle->GetState(), BehaviorNodeState::None);
  EXPECT_THAT(labels(), IsEmpty());
}

}  // namespace
