/*
 * Checks the order in which StateManager enters, subscribes, unsubscribes and leaves its states.
 * JournalState writes each call into a journal shared by the fixture, and tests activate states by
 * integer name and compare the journal with the expected sequence. A log recorder checks the lines
 * the manager itself writes. Other tests cover registration: replacing, removing, looking up by
 * type, and keeping a current state alive after it was removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/LogRecorder.h"
#include "framework/StateManager.h"

namespace {

// A state that writes every call to a journal, with the bus it was handed.
class JournalState : public State {
 public:
  JournalState(int name, std::vector<std::string>& journal, const StateManager* machine = nullptr)
      : m_name(name), m_journal(journal), m_machine(machine) {}

  void OnEnter() override {
    Write("enter");
    // Captures which state the machine reports while this one is being entered; stays null when no
    // machine was given.
    if (m_machine) currentDuringEnter = m_machine->CurrentState();
  }
  void OnUpdate(float deltaTime, float) override { Write("update " + std::to_string(deltaTime)); }
  void OnExit() override { Write("exit"); }
  int GetName() const override { return m_name; }
  void RegisterEvents(EventSystemManager* manager) override {
    Write("register");
    // Keeps the bus most recently handed over, whether by registering or unregistering, so a test
    // can compare it with the fixture's.
    bus = manager;
  }
  void UnRegisterEvents(EventSystemManager* manager) override {
    Write("unregister");
    bus = manager;
  }

  EventSystemManager* bus = nullptr;
  State* currentDuringEnter = nullptr;

 private:
  void Write(const std::string& what) { m_journal.push_back(std::to_string(m_name) + " " + what); }
  int m_name;
  std::vector<std::string>& m_journal;
  const StateManager* m_machine;
};

// Adds no behaviour; it is a distinct type against which the typed GetState lookup can succeed or
// fail.
class OtherState : public JournalState {
  using JournalState::JournalState;
};

class StateManagerTest : public ::testing::Test {
 protected:
  StateManagerTest() {
    machine.SetEventSystemManager(&bus);
    machine.RegisterState(loading);
    machine.RegisterState(level);
  }

  // Declaration order matters: the states take a reference to the journal and the address of the
  // machine, so both must exist first. Destruction runs in reverse, so the journal also outlives
  // the states that the machine still holds.
  std::vector<std::string> journal;
  EventSystemManager bus;
  StateManager machine;
  std::shared_ptr<JournalState> loading = std::make_shared<JournalState>(0, journal, &machine);
  std::shared_ptr<JournalState> level = std::make_shared<JournalState>(1, journal, &machine);
  engine::LogRecorder log;
};

TEST_F(StateManagerTest, NothingIsCurrentBeforeTheFirstActivation) {
  // Updating with no current state has to be harmless, and registering a state must not activate
  // it.
  machine.OnUpdate(0.5f, 0.5f);
  EXPECT_EQ(machine.CurrentState(), nullptr);
  EXPECT_TRUE(journal.empty());
}

TEST_F(StateManagerTest, FirstActivationOnlyEnters) {
  machine.ActiveState(0);
  EXPECT_EQ(journal, (std::vector<std::string>{"0 enter", "0 register"}));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"0: onEnter"}));
  EXPECT_EQ(machine.CurrentState(), loading.get());
  EXPECT_EQ(loading->bus, &bus);
  machine.OnUpdate(0.25f, 0.5f);
  EXPECT_EQ(journal.back(), "0 update 0.250000");
}

TEST_F(StateManagerTest, SwitchEntersTheNewStateBeforeLeavingTheOld) {
  machine.ActiveState(0);
  // Cleared so that the comparison covers only the switch, not the first activation.
  journal.clear();
  log.Clear();
  machine.ActiveState(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"1 enter", "1 register", "0 unregister", "0 exit"}));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"1: onEnter", "0: onExit"}));
  EXPECT_EQ(level->currentDuringEnter, loading.get());  // the old one is current until the end
  EXPECT_EQ(machine.CurrentState(), level.get());
}

TEST_F(StateManagerTest, UnknownNameChangesNothing) {
  machine.ActiveState(0);
  journal.clear();
  // The lookup must fail before anything is left, or state 0 would be exited with nothing to
  // replace it.
  machine.ActiveState(7);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(machine.CurrentState(), loading.get());
}

TEST_F(StateManagerTest, ActivatingTheCurrentStateLeavesItEnteredAndSubscribed) {
  machine.ActiveState(0);
  journal.clear();
  log.Clear();
  machine.ActiveState(0);
  // Reactivation reverses the usual order and leaves before it enters. With the order of a normal
  // switch, unregister and exit would come last and the current state would end up without its
  // subscriptions.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 unregister", "0 exit", "0 enter", "0 register"}));
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"0: onExit", "0: onEnter"}));
  EXPECT_EQ(machine.CurrentState(), loading.get());
}

TEST_F(StateManagerTest, RegisteringUnderTheSameNameReplaces) {
  auto replacement = std::make_shared<OtherState>(1, journal);
  machine.RegisterState(replacement);
  EXPECT_EQ(machine.GetState<State>(1), replacement.get());
  EXPECT_EQ(machine.GetState<OtherState>(1), replacement.get());
  EXPECT_EQ(machine.GetState<OtherState>(0), nullptr);  // a JournalState only
  EXPECT_EQ(machine.GetState<State>(9), nullptr);
  // A null state is ignored and does not disturb the entry under name 1.
  machine.RegisterState(nullptr);
  machine.ActiveState(1);
  EXPECT_EQ(machine.CurrentState(), replacement.get());
}

TEST_F(StateManagerTest, UnregisteredStatesCannotBeActivated) {
  // One state is removed by pointer and the other by name; afterwards neither activation may write
  // to the journal.
  machine.UnRegisterState(level.get());
  machine.UnRegisterStateByName(0);
  machine.UnRegisterStateByName(5);  // absent: no error
  machine.UnRegisterState(nullptr);
  machine.ActiveState(0);
  machine.ActiveState(1);
  EXPECT_EQ(machine.CurrentState(), nullptr);
  EXPECT_TRUE(journal.empty());
}

TEST_F(StateManagerTest, StateUnregisteredWhileCurrentIsStillLeftProperly) {
  machine.ActiveState(0);
  machine.UnRegisterStateByName(0);
  // The registry entry is gone and this drops the fixture's reference, so the machine's hold on
  // its current state is all that keeps the object alive for its unregister and exit calls.
  loading.reset();  // only the machine holds it now
  journal.clear();
  machine.ActiveState(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"1 enter", "1 register", "0 unregister", "0 exit"}));
}

}  // namespace
