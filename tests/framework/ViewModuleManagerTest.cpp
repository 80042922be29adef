/*
 * Checks how ViewModuleManager creates, places, opens, updates and closes screens, and how
 * ViewTools maps an object tree by name. JournalScreen records the calls the manager makes on it,
 * while tests inspect the screen's root object directly for parent, sibling position and active
 * state. The fixture supplies two layer objects, an event bus and a log recorder, and screens are
 * registered under integer names. Opening leads from creating the root, if there is none, through
 * finding the layer to the open and register calls; a failure on the way leaves the screen closed.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectWidget.h"
#include "framework/ViewModuleManager.h"
#include "framework/ViewTools.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// A screen that journals every call the manager makes; its root is made in OnCreate.
class JournalScreen : public IViewModule {
 public:
  JournalScreen(int name, std::vector<std::string>& journal) : m_name(name), m_journal(journal) {}

  int GetName() const override { return m_name; }
  engine::GameObject* OnCreate() override {
    Write("create");
    engine::GameObject* root = engine::GameObject::Create("Screen" + std::to_string(m_name));
    // Size, position, scale and the inactive flag are deliberately set to values that opening must
    // change, so the test can see the manager reset each of them.
    root->AddComponent<engine::RectWidget>()->SetSizeDelta({50.0f, 60.0f});
    root->GetTransform().SetLocalPosition({5.0f, 6.0f, 7.0f});
    root->GetTransform().SetLocalScale({2.0f, 2.0f, 2.0f});
    root->SetActive(false);
    return root;
  }
  void OnOpen(const std::any& data) override {
    // The pointer form of any_cast returns null instead of throwing when the data is empty or of
    // another type; such data is journalled as "-".
    const int* value = std::any_cast<int>(&data);
    Write("open " + (value ? std::to_string(*value) : std::string("-")));
  }
  void OnUpdate(float, float) override {
    Write("update");
    // A hook that lets a test call back into the manager in the middle of its update pass.
    if (onUpdate) onUpdate();
  }
  void OnClose() override { Write("close"); }
  // Distinguishes a real bus from null, so the journal also shows that the manager passed on the
  // one it was given.
  void RegisterEvents(EventSystemManager* manager) override { Write(manager ? "register bus" : "register"); }
  void UnRegisterEvents(EventSystemManager* manager) override { Write(manager ? "unregister bus" : "unregister"); }

  std::function<void()> onUpdate;

 private:
  void Write(const std::string& what) { m_journal.push_back(std::to_string(m_name) + " " + what); }
  int m_name;
  std::vector<std::string>& m_journal;
};

// Behaves the same but is a different class, for lookups that ask for a specific type.
class OtherScreen : public JournalScreen {
  using JournalScreen::JournalScreen;
};

class ViewModuleManagerTest : public FrameworkTest {
 protected:
  ViewModuleManagerTest() {
    engine::GameObject* holder = engine::GameObject::Create("UI");
    views = holder->AddComponent<ViewModuleManager>();
    bus = holder->AddComponent<EventSystemManager>();
    views->SetEventSystemManager(bus);
    first = engine::GameObject::Create("First", &holder->GetTransform());
    second = engine::GameObject::Create("Second", &holder->GetTransform());
    // An object already in the first layer, so that being placed in front can be told from being
    // the only child: the first screen opened there gets index 1.
    engine::GameObject::Create("Existing", &first->GetTransform());
    views->SetLayerObjects({first, second});
  }

  // The manager and the test share ownership of the screen, so a test may keep the result to set
  // its hook or ignore it.
  std::shared_ptr<JournalScreen> Register(int name) {
    auto screen = std::make_shared<JournalScreen>(name, journal);
    views->RegisterViewModule(std::make_shared<ViewModuleData>(screen));
    return screen;
  }
  // Looks only at the direct children of the two layers, inactive ones included, and gives null
  // when the screen has no root there.
  engine::GameObject* RootOf(int name) {
    engine::GameObject* found = nullptr;
    for (engine::GameObject* layer : {first, second})
      for (const auto& child : layer->Children())
        if (child->GetName() == "Screen" + std::to_string(name)) found = child.get();
    return found;
  }

  std::vector<std::string> journal;
  ViewModuleManager* views = nullptr;
  EventSystemManager* bus = nullptr;
  engine::GameObject* first = nullptr;
  engine::GameObject* second = nullptr;
  engine::LogRecorder log;
};

TEST_F(ViewModuleManagerTest, OpeningCreatesOncePlacesInFrontAndOpens) {
  Register(0);
  views->OpenView(0, 42, UILayers::First);
  // The screen gets its data before it is subscribed, so no event can reach it ahead of OnOpen.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 create", "0 open 42", "0 register bus"}));
  EXPECT_TRUE(views->IsOpened(0));
  engine::GameObject* root = RootOf(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetParent(), first);
  EXPECT_TRUE(root->ActiveSelf());
  EXPECT_EQ(root->GetTransform().GetSiblingIndex(), 1);  // after "Existing"
  EXPECT_EQ(root->GetComponent<engine::RectWidget>()->SizeDelta(), glm::vec2(0.0f));
  EXPECT_EQ(root->GetTransform().LocalPosition(), glm::vec3(0.0f));
  EXPECT_EQ(root->GetTransform().LocalScale(), glm::vec3(1.0f));

  // Closing hides the root but keeps it, which is why the second opening below has no create line.
  views->CloseView(0);
  EXPECT_FALSE(root->ActiveSelf());
  EXPECT_FALSE(views->IsOpened(0));
  journal.clear();
  views->OpenView(0, {}, UILayers::Second);  // the root is reused and placed again
  EXPECT_EQ(journal, (std::vector<std::string>{"0 open -", "0 register bus"}));
  EXPECT_EQ(RootOf(0), root);
  EXPECT_EQ(root->GetParent(), second);
}

TEST_F(ViewModuleManagerTest, ReopeningAnOpenScreenRunsTheOpeningAgainAndMovesItToTheFront) {
  Register(0);
  Register(1);
  views->OpenView(0, {}, UILayers::First);
  views->OpenView(1, {}, UILayers::First);
  journal.clear();
  views->OpenView(0, {}, UILayers::First);
  // Opening again does not unregister or close first, so a screen must cope with repeated OnOpen
  // and RegisterEvents calls.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 open -", "0 register bus"}));
  // "Existing" stays at 0, screen 1 moves down from 2 to 1, and screen 0 goes from 1 to 2, in
  // front of the others.
  EXPECT_EQ(RootOf(0)->GetTransform().GetSiblingIndex(), 2);
  EXPECT_EQ(RootOf(1)->GetTransform().GetSiblingIndex(), 1);
}

TEST_F(ViewModuleManagerTest, ClosingIsNotRefusedForScreensThatAreClosed) {
  Register(0);
  Register(1);
  views->CloseView(1);  // never opened: no root to deactivate
  EXPECT_EQ(journal, (std::vector<std::string>{"1 unregister bus", "1 close"}));
  EXPECT_FALSE(views->IsOpened(1));
  journal.clear();
  views->CloseAllView();
  // Both screens are closed already and still get the full pair of calls, in registration order.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 unregister bus", "0 close", "1 unregister bus", "1 close"}));
}

// Opening a screen nobody registered is a mistake worth a line; the other lookups yield nothing.
TEST_F(ViewModuleManagerTest, UnknownNamesChangeNothingAndOpeningOneLogsAnError) {
  views->OpenView(9, {}, UILayers::First);
  views->CloseView(9);
  EXPECT_FALSE(views->IsOpened(9));
  EXPECT_EQ(views->GetViewModule<JournalScreen>(9), nullptr);
  // The whole log is compared, so closing, asking and looking up an unknown name must add no line
  // of their own.
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"OpenView: the screen 9 is not registered"}));
}

// No layer root for the layer asked for: one error line, the screen created but not opened.
struct MissingLayerCase {
  const char* name;
  int layerCount;  // layer roots the manager has
  int layer;
};

class MissingLayerTest : public ViewModuleManagerTest, public ::testing::WithParamInterface<MissingLayerCase> {};

TEST_P(MissingLayerTest, LogsAndLeavesTheScreenClosed) {
  const MissingLayerCase& c = GetParam();
  std::vector<engine::Ref<engine::GameObject>> layers{first, second};
  // Resizing cuts the list from the end: a count of 1 keeps only `first`, and 0 leaves no layers.
  layers.resize(static_cast<std::size_t>(c.layerCount));
  views->SetLayerObjects(layers);
  Register(0);
  // The cast lets a case pass values that are no valid index, such as -1, or 2 with two layers.
  views->OpenView(0, {}, static_cast<UILayers>(c.layer));
  // Creation comes before the layer lookup, so the root exists after the failure, but neither open
  // nor register is called.
  EXPECT_EQ(journal, (std::vector<std::string>{"0 create"}));
  EXPECT_FALSE(views->IsOpened(0));
  EXPECT_EQ(log.Texts(engine::LogLevel::Error), (std::vector<std::string>{"layer gameObject is null"}));
  EXPECT_EQ(views->GetGameObjectByUILayers(static_cast<UILayers>(c.layer)), nullptr);
}

// Covers an index just past a short list, an empty list, a negative index and an index equal to
// the size.
INSTANTIATE_TEST_SUITE_P(Cases, MissingLayerTest,
                         ::testing::Values(MissingLayerCase{"SecondOfOne", 1, 1}, MissingLayerCase{"NoLayers", 0, 0},
                                           MissingLayerCase{"Negative", 2, -1}, MissingLayerCase{"PastTheEnd", 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewModuleManagerTest, EmptyLayerEntryIsMissingToo) {
  // The index is valid here but the entry is null, which has to end like a missing layer.
  views->SetLayerObjects({first, nullptr});
  Register(0);
  views->OpenView(0, {}, UILayers::Second);
  EXPECT_FALSE(views->IsOpened(0));
  EXPECT_TRUE(log.Contains("layer gameObject is null"));
}

TEST_F(ViewModuleManagerTest, OpenScreensTickInRegistrationOrder) {
  auto a = Register(0);
  auto b = Register(1);
  auto c = Register(2);
  // b opens c (later in the order: ticked in this pass) and a (earlier: from the next pass).
  b->onUpdate = [&] {
    views->OpenView(2, {}, UILayers::First);
    views->OpenView(0, {}, UILayers::First);
    b->onUpdate = nullptr;
  };
  views->OpenView(1, {}, UILayers::First);
  journal.clear();
  views->OnUpdate(0.1f, 0.1f);
  // The pass skips screen 0, which is still closed, and updates screen 1, whose hook opens 2 and
  // then 0. It then reaches 2, now open, and updates it; the place of 0 is already behind, so 0
  // has no update line until the next pass.
  EXPECT_EQ(journal, (std::vector<std::string>{"1 update", "2 create", "2 open -", "2 register bus", "0 create",
                                               "0 open -", "0 register bus", "2 update"}));
  journal.clear();
  views->CloseView(2);
  // Cleared a second time to drop the unregister and close lines that closing screen 2 has just
  // written.
  journal.clear();
  views->OnUpdate(0.1f, 0.1f);
  EXPECT_EQ(journal, (std::vector<std::string>{"0 update", "1 update"}));
}

TEST_F(ViewModuleManagerTest, ScreenWhoseRootWasDestroyedIsCreatedAgain) {
  Register(0);
  views->OpenView(0, {}, UILayers::First);
  // Destroys the root behind the manager's back, without closing the screen, so the manager has to
  // notice by itself that the object is gone.
  engine::GameObject::DestroyImmediate(RootOf(0));
  journal.clear();
  views->OnUpdate(0.1f, 0.1f);  // no root: not ticked
  EXPECT_TRUE(journal.empty());
  views->OpenView(0, {}, UILayers::First);
  EXPECT_EQ(journal.front(), "0 create");
  EXPECT_NE(RootOf(0), nullptr);
}

TEST_F(ViewModuleManagerTest, RegisteringAgainReplacesInPlace) {
  Register(0);
  Register(1);
  auto replacement = std::make_shared<OtherScreen>(0, journal);
  views->RegisterViewModule(std::make_shared<ViewModuleData>(replacement));
  // Neither a null record nor a record without a screen may disturb the entries already
  // registered.
  views->RegisterViewModule(nullptr);
  views->RegisterViewModule(std::make_shared<ViewModuleData>(nullptr));
  EXPECT_EQ(views->GetViewModule<OtherScreen>(0), replacement.get());
  views->CloseAllView();  // the replacement keeps the first place
  // Had the replacement been appended instead, screen 1 would be closed first and its line would
  // lead the journal.
  EXPECT_EQ(journal.front(), "0 unregister bus");
  // A separate record with a separate screen: only the name 1 matches the registered one, so a
  // comparison of pointers would remove nothing.
  ViewModuleData record(std::make_shared<JournalScreen>(1, journal));
  views->UnRegisterViewModule(&record);  // by name
  EXPECT_EQ(views->GetViewModule<IViewModule>(1), nullptr);
}

TEST_F(ViewModuleManagerTest, LookupWithTheWrongClassIsAnErrorLineNotACrash) {
  Register(0);
  EXPECT_EQ(views->GetViewModule<OtherScreen>(0), nullptr);
  // Counted before the correct lookup below, so the single error line comes from the mismatched
  // type.
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(views->GetViewModule<JournalScreen>(0), nullptr);
}

TEST_F(ViewModuleManagerTest, NameMapHoldsTheWholeTreeAndTheLastOfRepeatedNames) {
  engine::GameObject* root = engine::GameObject::Create("Root");
  engine::GameObject* panel = engine::GameObject::Create("Panel", &root->GetTransform());
  engine::GameObject* early = engine::GameObject::Create("Title", &panel->GetTransform());
  engine::GameObject* hidden = engine::GameObject::Create("Hidden", &panel->GetTransform());
  // Inactive objects must be collected too, so one of the children is switched off.
  hidden->SetActive(false);
  engine::GameObject* late = engine::GameObject::Create("Title", &root->GetTransform());
  const auto objects = ViewTools::CollectAllGameObjects(root);
  // Five objects but four entries, because the two called "Title" share a key.
  EXPECT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects.at("Root"), root);
  EXPECT_EQ(objects.at("Hidden"), hidden);
  // The walk goes down into Panel before moving on to Root's next child, so the later "Title"
  // overwrites the deeper one.
  EXPECT_EQ(objects.at("Title"), late);  // visited after the one under Panel
  EXPECT_NE(objects.at("Title"), early);
  // A null root yields an empty map, so callers need no check of their own.
  EXPECT_TRUE(ViewTools::CollectAllGameObjects(nullptr).empty());
}

}  // namespace
