/*
 * Pins down which lifecycle hooks a component gets and in what order, as objects are created,
 * activated, enabled and destroyed. Recorders on several objects write into one shared journal, so
 * the order between objects shows as well as the order within one. Each test makes a change, takes
 * the journal and compares it; taking empties it, so every check sees only what happened since the
 * last. Awake and OnEnable come at once, while Start and Update wait for a frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/support/EngineTest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Global because the recorders are made by type alone and need no pointer handed to them; it is
// shared by all tests here, hence the clearing in the fixture.
std::vector<std::string> g_journal;

// Writes "Object:Hook" for every lifecycle hook into the journal.
class LifeRecorder : public engine::Component {
 public:
  void Awake() override { Write("Awake"); }
  void OnEnable() override { Write("OnEnable"); }
  void Start() override { Write("Start"); }
  void Update() override {
    // Written before the callback runs, so whatever the callback sets off appears after this line.
    Write("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Write("OnDisable"); }
  void OnDestroy() override { Write("OnDestroy"); }

  std::function<void(LifeRecorder&)> onUpdate;

 private:
  void Write(const char* hook) { g_journal.push_back(GetGameObject().GetName() + ":" + hook); }
};

class LifecycleTest : public EngineTest {
 protected:
  LifecycleTest() { g_journal.clear(); }
  // The journal since the last call.
  std::vector<std::string> Take() { return std::exchange(g_journal, {}); }
};

TEST_F(LifecycleTest, AwakeAndOnEnableAtCreationStartOnceBeforeTheFirstUpdate) {
  auto* object = engine::GameObject::Create("A");
  object->AddComponent<LifeRecorder>();
  EXPECT_THAT(Take(), ElementsAre("A:Awake", "A:OnEnable"));

  RunFrame();
  EXPECT_THAT(Take(), ElementsAre("A:Start", "A:Update"));
  RunFrames(2);
  EXPECT_THAT(Take(), ElementsAre("A:Update", "A:Update"));
}

TEST_F(LifecycleTest, DeactivationDisablesAndActivationEnablesWithoutANewAwakeOrStart) {
  auto* object = engine::GameObject::Create("A");
  auto* recorder = object->AddComponent<LifeRecorder>();
  RunFrame();
  // Drops the lines of the set-up, so that the next check starts from an empty journal.
  Take();

  object->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("A:OnDisable"));
  EXPECT_FALSE(recorder->IsActiveAndEnabled());
  RunFrames(2);
  EXPECT_THAT(Take(), IsEmpty());

  object->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("A:OnEnable"));
  RunFrame();
  EXPECT_THAT(Take(), ElementsAre("A:Update"));
}

TEST_F(LifecycleTest, ParentDeactivationReachesEveryDescendantOnce) {
  auto* parent = engine::GameObject::Create("P");
  auto* child = engine::GameObject::Create("C", &parent->GetTransform());
  auto* grandchild = engine::GameObject::Create("G", &child->GetTransform());
  parent->AddComponent<LifeRecorder>();
  child->AddComponent<LifeRecorder>();
  grandchild->AddComponent<LifeRecorder>();
  Take();

  // The child is already inactive itself: the parent going inactive must not disable it again.
  child->SetActive(false);
  // The grandchild's own flag was not touched; it is disabled because an object above it went
  // inactive.
  EXPECT_THAT(Take(), ElementsAre("C:OnDisable", "G:OnDisable"));
  parent->SetActive(false);
  EXPECT_THAT(Take(), ElementsAre("P:OnDisable"));
  parent->SetActive(true);
  // The child's own flag is still off, so it and the grandchild stay inactive until the child
  // itself is activated.
  EXPECT_THAT(Take(), ElementsAre("P:OnEnable"));
  EXPECT_FALSE(grandchild->ActiveInHierarchy());
  child->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("C:OnEnable", "G:OnEnable"));
  EXPECT_TRUE(grandchild->ActiveInHierarchy());
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnlyWhenActivated) {
  auto* parent = engine::GameObject::Create("P");
  // Off before the child exists, so the child is never active while its recorder is added and
  // Awake has to wait.
  parent->SetActive(false);
  auto* child = engine::GameObject::Create("C", &parent->GetTransform());
  auto* recorder = child->AddComponent<LifeRecorder>();
  RunFrames(2);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());

  parent->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("C:Awake", "C:OnEnable"));
  RunFrame();
  EXPECT_THAT(Take(), ElementsAre("C:Start", "C:Update"));

  // Never woken, never told it is destroyed.
  auto* sleeper = engine::GameObject::Create("S", &parent->GetTransform());
  // Deactivated before the recorder is added. Without an Awake there is no OnDisable or OnDestroy
  // to match it.
  sleeper->SetActive(false);
  sleeper->AddComponent<LifeRecorder>();
  engine::GameObject::DestroyImmediate(sleeper);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_TRUE(recorder->IsActiveAndEnabled());
}

TEST_F(LifecycleTest, EnableFlagGatesOnEnableStartAndUpdate) {
  auto* object = engine::GameObject::Create("A");
  auto* recorder = object->AddComponent<LifeRecorder>();
  // Awake and OnEnable have already run inside AddComponent, so disabling right afterwards still
  // yields an OnDisable.
  recorder->SetEnabled(false);
  EXPECT_THAT(Take(), ElementsAre("A:Awake", "A:OnEnable", "A:OnDisable"));
  EXPECT_FALSE(recorder->IsEnabled());
  EXPECT_FALSE(recorder->IsActiveAndEnabled());
  RunFrames(2);
  EXPECT_THAT(Take(), IsEmpty()) << "a disabled component gets neither Start nor Update";

  recorder->SetEnabled(false);
  EXPECT_THAT(Take(), IsEmpty()) << "no change, no hook";
  recorder->SetEnabled(true);
  EXPECT_THAT(Take(), ElementsAre("A:OnEnable"));
  RunFrame();
  // The Start held back while the component was disabled comes in the first frame in which it is
  // enabled, ahead of its Update.
  EXPECT_THAT(Take(), ElementsAre("A:Start", "A:Update"));

  // Enabling on an inactive object only sets the flag; activation brings OnEnable.
  recorder->SetEnabled(false);
  object->SetActive(false);
  Take();
  // Needs both conditions: with the object inactive the flag alone brings no hook, and the
  // activation below supplies the other half.
  recorder->SetEnabled(true);
  EXPECT_THAT(Take(), IsEmpty());
  EXPECT_FALSE(recorder->IsActiveAndEnabled());
  object->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("A:OnEnable"));
}

TEST_F(LifecycleTest, ComponentsAddedAndRemovedWhileFramesRun) {
  auto* host = engine::GameObject::Create("H");
  auto* driver = host->AddComponent<LifeRecorder>();
  RunFrame();
  Take();

  LifeRecorder* added = nullptr;
  driver->onUpdate = [&](LifeRecorder& self) {
    self.onUpdate = nullptr;
    added = engine::GameObject::Create("N")->AddComponent<LifeRecorder>();
  };
  RunFrame();
  // Woken at once; its first Update waits for the next frame, after its Start.
  EXPECT_THAT(Take(), ElementsAre("H:Update", "N:Awake", "N:OnEnable"));
  RunFrame();
  // Waiting Starts run before the whole update pass, so N starts ahead of H's Update even though H
  // is older.
  EXPECT_THAT(Take(), ElementsAre("N:Start", "H:Update", "N:Update"));

  driver->onUpdate = [&](LifeRecorder& self) {
    self.onUpdate = nullptr;
    engine::GameObject::DestroyImmediate(added);
  };
  RunFrame();
  // Destroyed from within another component's Update, N gets its last hooks at once and no Update
  // in that frame.
  EXPECT_THAT(Take(), ElementsAre("H:Update", "N:OnDisable", "N:OnDestroy"));
  RunFrame();
  EXPECT_THAT(Take(), ElementsAre("H:Update"));

  // A second component on the same object, added and removed between frames.
  auto* second = host->AddComponent<LifeRecorder>();
  EXPECT_EQ(host->GetComponents<LifeRecorder>().size(), 2u);
  EXPECT_THAT(Take(), ElementsAre("H:Awake", "H:OnEnable"));
  // Given a component, the call removes that one alone; the object and its first recorder stay.
  engine::GameObject::DestroyImmediate(second);
  EXPECT_THAT(Take(), ElementsAre("H:OnDisable", "H:OnDestroy"));
  EXPECT_EQ(host->GetComponents<LifeRecorder>(), std::vector<LifeRecorder*>{driver});
  RunFrame();
  EXPECT_THAT(Take(), ElementsAre("H:Update"));
}

TEST_F(LifecycleTest, ComponentThatDeactivatesItsObjectInAwakeGetsNoOnEnable) {
  class Shy : public engine::Component {
   public:
    void Awake() override { GetGameObject().SetActive(false); }
  };
  auto* object = engine::GameObject::Create("A");
  // Shy switches the object off inside this call, so the recorder added next lands on an inactive
  // object and is not woken.
  object->AddComponent<Shy>();
  object->AddComponent<LifeRecorder>();
  EXPECT_THAT(Take(), IsEmpty());
  // Shy has had its Awake already. If activation ran it again, it would switch the object off once
  // more.
  object->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("A:Awake", "A:OnEnable"));
}

TEST_F(LifecycleTest, DestructionDisablesThenDestroysParentsFirst) {
  auto* parent = engine::GameObject::Create("P");
  auto* child = engine::GameObject::Create("C", &parent->GetTransform());
  parent->AddComponent<LifeRecorder>();
  child->AddComponent<LifeRecorder>();
  RunFrame();
  Take();
  engine::GameObject::Destroy(parent);
  EXPECT_THAT(Take(), IsEmpty()) << "deferred to the end of the frame";
  RunFrame();
  // Both objects still get their Update in the frame that ends them. Then every OnDisable comes
  // before the first OnDestroy, with the parent ahead of the child in each round.
  EXPECT_THAT(Take(), ElementsAre("P:Update", "C:Update", "P:OnDisable", "C:OnDisable", "P:OnDestroy", "C:OnDestroy"));
}

TEST_F(LifecycleTest, ComponentDestroyedWhileWaitingForStartNeverStarts) {
  // A's Start removes B, which waits for its own Start right behind it.
  class Remover : public engine::Component {
   public:
    // Removes an entry from the waiting Starts while they are being run, so that pass must cope
    // with its list changing.
    void Start() override { engine::GameObject::DestroyImmediate(victim); }
    engine::GameObject* victim = nullptr;
  };
  auto* first = engine::GameObject::Create("A");
  first->AddComponent<LifeRecorder>();
  auto* remover = first->AddComponent<Remover>();
  auto* second = engine::GameObject::Create("B");
  second->AddComponent<LifeRecorder>();
  // Set before the first frame, as the remover's Start uses it there.
  remover->victim = second;
  // Removed before any frame: never starts either.
  auto* third = engine::GameObject::Create("C");
  third->AddComponent<LifeRecorder>();
  engine::GameObject::DestroyImmediate(third);
  Take();
  RunFrames(2);
  // B was woken at its creation and so gets OnDisable and OnDestroy, but no Start. C left before
  // the journal was taken and adds nothing.
  EXPECT_THAT(Take(), ElementsAre("A:Start", "B:OnDisable", "B:OnDestroy", "A:Update", "A:Update"));
}

// Counts its updates, to see that every remaining one is reached after removals.
class UpdateCounter : public engine::Component {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

TEST_F(LifecycleTest, EveryRemainingComponentUpdatesOncePerFrameAfterManyRemovals) {
  std::vector<UpdateCounter*> counters;
  for (int i = 0; i < 40; ++i) counters.push_back(engine::GameObject::Create("N")->AddComponent<UpdateCounter>());
  RunFrame();
  // Remove three of every four, between frames and during them, so the update list gets holes.
  auto* remover = engine::GameObject::Create("R")->AddComponent<LifeRecorder>();
  // Kept outside the callback, so each frame goes on where the last one stopped.
  int next = 0;
  remover->onUpdate = [&](LifeRecorder&) {
    // Takes out up to five counters a frame, stepping over every fourth: the first frame removes
    // 1, 2, 3, 5 and 6, and the next begins at 7. All 30 are gone after six of the eight frames.
    for (int k = 0; k < 5 && next < 40; ++next)
      if (next % 4 != 0) {
        engine::GameObject::DestroyImmediate(&counters[next]->GetGameObject());
        // Marks the counter as gone, since the pointer no longer leads to a live component.
        counters[next] = nullptr;
        ++k;
      }
  };
  for (int frame = 0; frame < 8; ++frame) RunFrame();
  for (int i = 0; i < 40; ++i) {
    if (i % 4 == 0) {
      // One update from the frame before the removals and eight from the loop; a counter skipped
      // or run twice while the list shrank would differ.
      EXPECT_EQ(counters[i]->updates, 9) << "counter " << i;
    } else {
      EXPECT_EQ(counters[i], nullptr) << "counter " << i;
    }
  }
  RunFrame();
  // The last survivor, which stood furthest back in the list and had the most removals ahead of
  // it, is still reached once per frame.
  EXPECT_EQ(counters[36]->updates, 10);
}

}  // namespace
