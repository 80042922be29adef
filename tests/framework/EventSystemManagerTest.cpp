/*
 * Pins down the delivery rules of the event bus: handler order, duplicates, removal and
 * registration in the middle of a delivery, nesting and queued messages. Listeners write a line to
 * one shared journal each time they are called, so comparing the journal checks both who was
 * called and in which order. DispatchNow delivers before it returns, while Dispatch stores the
 * message until OnUpdate drains the queue. An action attached to a listener changes the bus from
 * inside a handler, which is how the tests alter the list during a walk.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "framework/EventSystemManager.h"

namespace {

// These numbers show up in the journal, so "a:4" means that listener a received kStart.
constexpr int kStart = 4;
constexpr int kRestart = 5;

// A receiver whose handlers write "<tag>:<type>" to a shared journal and may run an extra action.
struct Listener {
  std::string tag;
  // Not owned. It points at the fixture's journal, which must outlive the listener's use.
  std::vector<std::string>* journal;
  // Runs inside the handler, after the journal line is written. Empty means that the listener only
  // writes.
  std::function<void()> action;

  void OnMessage(int type, const std::any&) {
    // Written before the action runs, so a delivery nested in the action shows up after this line.
    journal->push_back(tag + ":" + std::to_string(type));
    if (action) action();
  }
  // Has the same signature and receiver as OnMessage, so a handler bound to it differs in the
  // method alone.
  void OnOther(int type, const std::any&) { journal->push_back(tag + "-other:" + std::to_string(type)); }

  // Builds a new handler on each call, which still matches an earlier one because receiver and
  // method are the same. It holds this listener's address, so the listener must stay in place
  // while registered.
  HandleEvent Handle() { return HandleEvent::Bind<&Listener::OnMessage>(this); }
};

class EventBusTest : public ::testing::Test {
 protected:
  Listener Make(std::string tag) { return Listener{std::move(tag), &journal, {}}; }

  EventSystemManager bus;
  std::vector<std::string> journal;
};

TEST_F(EventBusTest, MessagesWithoutHandlersAndUnknownHandlersAreIgnored) {
  Listener a = Make("a");
  bus.DispatchNow(kStart, {});
  // Removing a handler from a type that has none yet must do no harm to the registration that
  // follows.
  bus.UnRegisterEvent(kStart, a.Handle());
  bus.RegisterEvent(kStart, a.Handle());
  // This removal and the next each differ from the registered handler in one respect, so neither
  // may take it out; the journal then shows one delivery.
  bus.UnRegisterEvent(kRestart, a.Handle());                                 // other type
  bus.UnRegisterEvent(kStart, HandleEvent::Bind<&Listener::OnOther>(&a));  // other method
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:4"}));
}

TEST_F(EventBusTest, DuplicatesRunTwiceAndOneUnregisterRemovesOne) {
  Listener a = Make("a");
  bus.RegisterEvent(kStart, a.Handle());
  bus.RegisterEvent(kStart, a.Handle());
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal.size(), 2u);
  // Takes out one of the two equal entries, and the next delivery therefore reaches a once.
  bus.UnRegisterEvent(kStart, a.Handle());
  journal.clear();
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:4"}));
}

TEST_F(EventBusTest, FreshlyBoundHandlerOfSameReceiverAndMethodUnregisters) {
  Listener a = Make("a");
  Listener b = Make("b");
  bus.RegisterEvent(kStart, HandleEvent::Bind<&Listener::OnMessage>(&a));
  bus.RegisterEvent(kStart, HandleEvent::Bind<&Listener::OnMessage>(&b));
  // The handler is bound anew rather than kept from registration. It must match a's entry and
  // leave b's, which uses the same method on another receiver.
  bus.UnRegisterEvent(kStart, HandleEvent::Bind<&Listener::OnMessage>(&a));
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"b:4"}));
  EXPECT_EQ(bus.HandlerCount(kStart), 1u);
}

TEST_F(EventBusTest, HandlerRegisteredAgainRunsLast) {
  Listener a = Make("a"), b = Make("b"), c = Make("c");
  for (Listener* l : {&a, &b, &c}) bus.RegisterEvent(kStart, l->Handle());
  bus.UnRegisterEvent(kStart, a.Handle());
  // Registration adds at the end of the list: a, b, c becomes b, c after the removal and then b,
  // c, a.
  bus.RegisterEvent(kStart, a.Handle());
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"b:4", "c:4", "a:4"}));
}

TEST_F(EventBusTest, PayloadAndTypeReachTheHandler) {
  std::vector<std::any> seen;
  auto handler = HandleEvent::FromCallable([&](int type, const std::any& payload) {
    EXPECT_EQ(type, kRestart);
    seen.push_back(payload);
  });
  bus.RegisterEvent(kRestart, handler);
  // The payload is made a std::string explicitly. A bare literal would be held as a const char
  // pointer, and the any_cast below would throw.
  bus.DispatchNow(kRestart, std::string("go"));
  bus.DispatchNow(kRestart, {});
  // Stops the test here if a delivery is missing, as the checks below index into the list.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::any_cast<std::string>(seen[0]), "go");
  EXPECT_FALSE(seen[1].has_value());
}

// Removing handlers while a message is being delivered: every handler still registered when the
// walk reaches it gets the message, and the list is whole again afterwards.
struct RemovalCase {
  const char* name;
  char remover;              // the handler that removes
  std::vector<char> removed; // the handlers it removes
  std::vector<std::string> first;   // delivery during which the removal happens
  // The handlers that remain write one line each, so the length of this list is also the handler
  // count expected at the end.
  std::vector<std::string> second;  // next delivery
};

class EventBusRemovalTest : public EventBusTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(EventBusRemovalTest, RemainingHandlersAllGetTheMessage) {
  const RemovalCase& c = GetParam();
  Listener a = Make("a"), b = Make("b"), d = Make("d");
  Listener* byTag[] = {&a, &b, &d};
  // Finds a listener by the first letter of its tag. The result is dereferenced without a check,
  // so a case may name only a, b or d.
  auto find = [&](char tag) { return *std::find_if(std::begin(byTag), std::end(byTag), [&](Listener* l) { return l->tag[0] == tag; }); };
  for (Listener* l : byTag) bus.RegisterEvent(kStart, l->Handle());
  Listener* remover = find(c.remover);
  remover->action = [&, remover] {
    for (char tag : c.removed) bus.UnRegisterEvent(kStart, find(tag)->Handle());
    // Clears the action so that the second delivery removes nothing more. It must stay the last
    // step, because it destroys the running closure and its captures.
    remover->action = nullptr;
  };
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, c.first);
  journal.clear();
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, c.second);
  EXPECT_EQ(bus.HandlerCount(kStart), c.second.size());
}

// In AnEarlierHandler, b removes a while the walk stands at b, so d moves from third place to
// second; a walk that simply stepped on would skip it. In ALaterHandler, b is gone before its turn
// and the first delivery is a, d. EveryHandler drops d before it is reached, so only a and b get
// the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventBusRemovalTest,
    ::testing::Values(
        RemovalCase{"Itself", 'a', {'a'}, {"a:4", "b:4", "d:4"}, {"b:4", "d:4"}},
        RemovalCase{"ItselfInTheMiddle", 'b', {'b'}, {"a:4", "b:4", "d:4"}, {"a:4", "d:4"}},
        RemovalCase{"AnEarlierHandler", 'b', {'a'}, {"a:4", "b:4", "d:4"}, {"b:4", "d:4"}},
        RemovalCase{"ALaterHandler", 'a', {'b'}, {"a:4", "d:4"}, {"a:4", "d:4"}},
        RemovalCase{"EveryHandler", 'b', {'a', 'b', 'd'}, {"a:4", "b:4"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The walk must look at the current end of the list, not at a length taken when the delivery
// began.
TEST_F(EventBusTest, HandlerAppendedDuringDeliveryIsCalledForThatMessage) {
  Listener a = Make("a"), late = Make("late");
  a.action = [&] {
    bus.RegisterEvent(kStart, late.Handle());
    // Without this, another delivery would register the late listener a second time.
    a.action = nullptr;
  };
  bus.RegisterEvent(kStart, a.Handle());
  bus.DispatchNow(kStart, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"a:4", "late:4"}));
}

TEST_F(EventBusTest, NestedDeliveryWithRemovalKeepsTheOuterWalkWhole) {
  Listener a = Make("a"), b = Make("b"), d = Make("d");
  int depth = 0;
  a.action = [&] {
    // The nested delivery calls a again. The counter is 0 on the outer call and 1 on the nested
    // one, which returns here; without the check the deliveries would nest without end.
    if (depth++ > 0) return;
    // A nested delivery of the same type during which b removes itself.
    b.action = [&] {
      // The list shrinks in the inner walk while the outer one is still standing at a, so the
      // outer walk has to notice a removal it did not make itself.
      bus.UnRegisterEvent(kStart, b.Handle());
      b.action = nullptr;
    };
    bus.DispatchNow(kStart, {});
  };
  for (Listener* l : {&a, &b, &d}) bus.RegisterEvent(kStart, l->Handle());
  bus.DispatchNow(kStart, {});
  // Nested: a, b, d; outer continues after a: b is gone, d still gets it.
  EXPECT_EQ(journal, (std::vector<std::string>{"a:4", "a:4", "b:4", "d:4", "d:4"}));
  EXPECT_EQ(bus.HandlerCount(kStart), 2u);
}

TEST_F(EventBusTest, QueuedMessagesWaitForTheDrainAndArriveInOrder) {
  std::vector<std::string> payloads;
  auto handler = HandleEvent::FromCallable([&](int, const std::any& payload) {
    const auto text = std::any_cast<std::string>(payload);
    payloads.push_back(text);
    // The message joins the queue while it is being emptied, and the same OnUpdate must deliver it
    // after "three".
    if (text == "two") bus.Dispatch(kStart, std::string("four"));  // queued during the drain
  });
  bus.RegisterEvent(kStart, handler);
  bus.Dispatch(kStart, std::string("one"));
  bus.Dispatch(kStart, std::string("two"));
  bus.Dispatch(kStart, std::string("three"));
  // Nothing may arrive before the drain, although the handler was registered before the messages
  // were queued.
  EXPECT_TRUE(payloads.empty());
  EXPECT_EQ(bus.QueuedCount(), 3u);

  bus.OnUpdate(0.016f, 0.016f);
  EXPECT_EQ(payloads, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(bus.QueuedCount(), 0u);

  bus.OnUpdate(0.016f, 0.016f);  // an empty drain
  EXPECT_EQ(payloads.size(), 4u);
}

TEST_F(EventBusTest, QueuedMessageWithoutHandlersIsDropped) {
  bus.Dispatch(kRestart, 3);
  bus.OnUpdate(0.0f, 0.0f);
  EXPECT_EQ(bus.QueuedCount(), 0u);
  Listener a = Make("a");
  // Registered only after the drain, so the next OnUpdate would reach this listener if the message
  // had been kept back for it.
  bus.RegisterEvent(kRestart, a.Handle());
  bus.OnUpdate(0.0f, 0.0f);
  EXPECT_TRUE(journal.empty());
}

}  // namespace
