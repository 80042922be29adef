/*
 * Checks when two delegates are equal and what an event does when its listeners change while it is
 * being invoked. The two belong together: removing a listener takes a newly bound delegate, which
 * works only if equality looks at method and receiver. Listeners append to a shared journal, so
 * the tests can compare which of them ran and in what order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Event.h"

namespace {

using engine::Delegate;
using engine::Event;
using ::testing::ElementsAre;

struct Listener {
  // Not owned; the journal has to outlive the calls made through the listener.
  std::vector<std::string>* journal;
  std::string name;
  void OnClick() { journal->push_back(name); }
  void OnOther() { journal->push_back(name + " other"); }
  void OnValue(int value) { journal->push_back(name + "=" + std::to_string(value)); }
};

using Click = Delegate<void()>;

// A listener that is also something else first: its listening part sits at another address.
struct Named {
  virtual ~Named() = default;
  std::string label = "named";
};
struct Handler {
  virtual ~Handler() = default;
  void Handle() { ++handled; }
  int handled = 0;
};
// Named comes first, so converting a Widget* to Handler* shifts the address. Equality has to
// compare the converted receiver, or the same object would look like two.
struct Widget : Named, Handler {};

TEST(DelegateTest, EqualWhenSameMethodAndSameReceiver) {
  std::vector<std::string> journal;
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  struct Case {
    const char* name;
    Click left;
    Click right;
    bool equal;
  };
  // A callable has no method and receiver to compare: the delegate equals its own copy, but not
  // one made separately from a lambda that does the same.
  auto lambda = Click::FromCallable([&journal] { journal.push_back("lambda"); });
  Widget widget;
  const std::vector<Case> cases = {
      {"same method, same receiver", Click::Bind<&Listener::OnClick>(&a), Click::Bind<&Listener::OnClick>(&a), true},
      {"same method, other receiver", Click::Bind<&Listener::OnClick>(&a), Click::Bind<&Listener::OnClick>(&b), false},
      {"other method, same receiver", Click::Bind<&Listener::OnClick>(&a), Click::Bind<&Listener::OnOther>(&a), false},
      {"a callable and its copy", lambda, lambda, true},
      {"two callables alike", Click::FromCallable([] {}), Click::FromCallable([] {}), false},
      {"empty and empty", Click(), Click(), true},
      {"empty and bound", Click(), Click::Bind<&Listener::OnClick>(&a), false},
      {"one object through two of its classes", Click::Bind<&Handler::Handle>(&widget),
       Click::Bind<&Handler::Handle>(static_cast<Handler*>(&widget)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left == c.right, c.equal);
    // Also compared the other way round, which matters where the sides differ in kind, such as
    // empty against bound.
    EXPECT_EQ(c.right == c.left, c.equal);
  }

  Click::Bind<&Listener::OnClick>(&b)();
  lambda();
  Delegate<void(int)>::Bind<&Listener::OnValue>(&a)(3);
  EXPECT_THAT(journal, ElementsAre("b", "lambda", "a=3"));
  EXPECT_FALSE(Click());
  EXPECT_TRUE(lambda);

  // Subscribed as the object, unsubscribed as its handler part.
  Event<> clicked;
  clicked.AddListener(Click::Bind<&Handler::Handle>(&widget));
  EXPECT_TRUE(clicked.RemoveListener(Click::Bind<&Handler::Handle>(static_cast<Handler*>(&widget))));
  clicked.Invoke();
  // Still 0 after Invoke, so the removal took effect; the direct call below then shows that the
  // same binding does reach the handler.
  EXPECT_EQ(widget.handled, 0);
  Click::Bind<&Handler::Handle>(&widget)();
  EXPECT_EQ(widget.handled, 1);
}

class EventTest : public ::testing::Test {
 public:  // the case table's actions reach in
  // Public because the case lambdas are written inside a test, a class derived from this one,
  // where protected members cannot be reached through a plain EventTest&.
  std::vector<std::string> m_journal;
  Listener m_a{&m_journal, "a"};
  Listener m_b{&m_journal, "b"};
  Listener m_c{&m_journal, "c"};
  Event<> m_event;
};

TEST_F(EventTest, ListenersRunInOrderAndAFreshlyBoundDelegateRemovesOne) {
  m_event.AddListener(Click::Bind<&Listener::OnClick>(&m_a));
  m_event.AddListener(Click::Bind<&Listener::OnClick>(&m_b));
  // Adding the same delegate twice keeps both entries, and each runs in its own place.
  m_event.AddListener(Click::Bind<&Listener::OnClick>(&m_a));
  m_event.Invoke();
  EXPECT_THAT(m_journal, ElementsAre("a", "b", "a"));

  // Takes out just the first match: a, b, a becomes b, a.
  EXPECT_TRUE(m_event.RemoveListener(Click::Bind<&Listener::OnClick>(&m_a)));
  EXPECT_FALSE(m_event.RemoveListener(Click::Bind<&Listener::OnOther>(&m_a)));
  EXPECT_EQ(m_event.ListenerCount(), 2u);
  m_journal.clear();
  m_event.Invoke();
  EXPECT_THAT(m_journal, ElementsAre("b", "a"));

  m_event.RemoveAllListeners();
  m_journal.clear();
  m_event.Invoke();
  EXPECT_TRUE(m_journal.empty());
}

TEST_F(EventTest, ChangesDuringAnInvocation) {
  struct Case {
    const char* name;
    // Runs as the second of the listeners a, (this), b, c.
    std::function<void(EventTest&)> during;
    // What the journal holds after the invocation in which the change is made, then after the next
    // one. The changing listener writes nothing itself.
    std::vector<std::string> first;
    std::vector<std::string> second;
  };
  const std::vector<Case> cases = {
      {"a later listener removed is not called",
       [](EventTest& t) { t.m_event.RemoveListener(Click::Bind<&Listener::OnClick>(&t.m_b)); },
       {"a", "c"}, {"a", "c"}},
      {"an earlier listener removed still ran; the rest go on",
       [](EventTest& t) { t.m_event.RemoveListener(Click::Bind<&Listener::OnClick>(&t.m_a)); },
       {"a", "b", "c"}, {"b", "c"}},
      {"a listener added runs from the next invocation",
       [](EventTest& t) { t.m_event.AddListener(Click::Bind<&Listener::OnOther>(&t.m_a)); },
       {"a", "b", "c"}, {"a", "b", "c", "a other"}},
      {"all removed: none after",
       [](EventTest& t) { t.m_event.RemoveAllListeners(); },
       {"a"}, {}},
      {"removed and added back: not called again in this invocation",
       [](EventTest& t) {
         t.m_event.RemoveListener(Click::Bind<&Listener::OnClick>(&t.m_b));
         // The new entry goes to the end and counts as added during the invocation, so b is
         // skipped now and runs after c next time.
         t.m_event.AddListener(Click::Bind<&Listener::OnClick>(&t.m_b));
       },
       {"a", "c"}, {"a", "c", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new event for each case, because the old one holds a callable that refers to the previous
    // round's local variables.
    m_event = Event<>();
    m_journal.clear();
    bool once = false;
    m_event.AddListener(Click::Bind<&Listener::OnClick>(&m_a));
    m_event.AddListener(Click::FromCallable([this, &c, &once] {
      // The change is made in the first invocation only. Repeated in the second, the last case
      // would remove and re-add b again and give a, c instead of a, c, b.
      if (!once) c.during(*this);
      once = true;
    }));
    m_event.AddListener(Click::Bind<&Listener::OnClick>(&m_b));
    m_event.AddListener(Click::Bind<&Listener::OnClick>(&m_c));
    m_event.Invoke();
    EXPECT_EQ(m_journal, c.first);
    m_journal.clear();
    m_event.Invoke();
    EXPECT_EQ(m_journal, c.second);
  }
}

TEST_F(EventTest, NestedInvocationAndRemovalInsideIt) {
  Event<int> valueChanged;
  int depth = 0;
  auto reenter = Delegate<void(int)>::FromCallable([&](int value) {
    m_journal.push_back("outer " + std::to_string(value));
    // Only the outermost call goes in here; without the counter each call would invoke the event
    // again without end. Invoke(1) writes "outer 1", the nested Invoke(2) writes "outer 2" and
    // "b=2", and then b is removed before the outer round gets to it.
    if (depth++ == 0) {
      valueChanged.Invoke(value + 1);
      valueChanged.RemoveListener(Delegate<void(int)>::Bind<&Listener::OnValue>(&m_b));
    }
  });
  valueChanged.AddListener(reenter);
  valueChanged.AddListener(Delegate<void(int)>::Bind<&Listener::OnValue>(&m_b));
  valueChanged.Invoke(1);
  // The inner invocation reached b; after its removal the outer one does not.
  EXPECT_THAT(m_journal, ElementsAre("outer 1", "outer 2", "b=2"));
  EXPECT_EQ(valueChanged.ListenerCount(), 1u);
}

}  // namespace
