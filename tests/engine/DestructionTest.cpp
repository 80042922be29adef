/*
 * Destroys objects, components and whole scenes, and checks when OnDestroy runs, when references
 * turn null and what is left behind. Destroy leaves its target usable until the frame run by
 * RunFrame ends, while DestroyImmediate acts at once, though a call made from a hook may have to
 * wait for the batch in progress. Doomed writes its hooks to the global journal and can run an
 * action from them, which is how tests destroy things at awkward moments. Raw pointers to
 * destroyed objects dangle, so the outcome is read through Ref.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/serialize/FieldVisitor.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;

// Global, so that components can write to it without being handed a pointer. It outlives each
// test, hence the clearing in the fixture's constructor.
std::vector<std::string> g_journal;

class Doomed : public engine::Component {
 public:
  void Update() override {
    g_journal.push_back(GetGameObject().GetName() + ":Update");
    // The member is emptied before the action runs, and the action runs from a temporary. It
    // therefore happens once, even if it leads back here, and does not vanish under its own feet
    // if it destroys this component.
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void LateUpdate() override { g_journal.push_back(GetGameObject().GetName() + ":Late"); }
  void OnDestroy() override {
    // Written before the action, so entries from anything the action destroys come after this one.
    g_journal.push_back(GetGameObject().GetName() + ":OnDestroy");
    if (onDestroy) std::exchange(onDestroy, nullptr)();
  }
  std::function<void()> onUpdate;
  std::function<void()> onDestroy;
};

// Has no hooks, so its destruction leaves nothing in the journal.
class Other : public engine::Component {};

// Destroys its own object as soon as it wakes, as a misconfigured template might.
class SelfDestructing : public engine::Component {
 public:
  void Awake() override { GameObject::DestroyImmediate(&GetGameObject()); }
};

class DestructionTest : public EngineTest {
 protected:
  DestructionTest() { g_journal.clear(); }
};

TEST_F(DestructionTest, DeferredDestructionKeepsReferencesValidUntilTheFrameEnds) {
  GameObject* victim = GameObject::Create("V");
  auto* doomed = victim->AddComponent<Doomed>();
  GameObject* child = GameObject::Create("VC", &victim->GetTransform());
  Ref<GameObject> objectRef = victim;
  Ref<Doomed> componentRef = doomed;
  Ref<GameObject> childRef = child;
  auto* killer = GameObject::Create("K")->AddComponent<Doomed>();
  RunFrame();
  // Drops the entries of the first frame, so that only the frame with the destruction is compared.
  g_journal.clear();

  // V was created first and has already updated when K's action runs. Its late update is still to
  // come, and the expected journal shows that the request does not cancel it.
  killer->onUpdate = [&] {
    GameObject::Destroy(objectRef.Get());
    EXPECT_TRUE(objectRef);
    EXPECT_TRUE(objectRef->IsDestroyRequested());
    EXPECT_EQ(objectRef->FindChild("VC"), child);
  };
  RunFrame();
  EXPECT_EQ(objectRef, nullptr);
  EXPECT_EQ(componentRef, nullptr);
  EXPECT_EQ(childRef, nullptr);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(childRef.Get(), nullptr);
  // The victim went through the whole frame before it was destroyed.
  EXPECT_THAT(g_journal, ElementsAre("V:Update", "K:Update", "V:Late", "K:Late", "V:OnDestroy"));
}

TEST_F(DestructionTest, ImmediateDestructionNullsReferencesAtOnce) {
  GameObject* victim = GameObject::Create("V");
  GameObject* child = GameObject::Create("VC", &victim->GetTransform());
  Ref<GameObject> objectRef = victim;
  Ref<GameObject> childRef = child;
  Ref<Other> childComponent = child->AddComponent<Other>();
  // A copy made before the destruction must turn null as well, not just the reference it was
  // copied from.
  Ref<GameObject> copy = objectRef;
  GameObject::DestroyImmediate(victim);
  for (const Ref<GameObject>* ref : {&objectRef, &childRef, &copy}) {
    EXPECT_EQ(*ref, nullptr);
    EXPECT_FALSE(*ref);
  }
  EXPECT_EQ(childComponent, nullptr);
  // V was the only root, and its child must not be left behind as one.
  EXPECT_EQ(engine::World::Current().ActiveScene()->Roots().size(), 0u);
}

// Many objects at once: the hooks in the order given (a tree's parents first, a part named after
// its tree already gone), references null as each one's hooks end, and the rest of each list in
// its order.
TEST_F(DestructionTest, DestroyingManyAtOnceRunsEachOnesHooksInTurnAndKeepsTheRestInOrder) {
  const auto make = [](const std::string& name, GameObject* parent = nullptr) {
    GameObject* object = GameObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    object->AddComponent<Doomed>();
    return object;
  };
  GameObject* a = make("A");
  GameObject* a1 = make("A1", a);
  GameObject* keep1 = make("Keep1");
  GameObject* b = make("B");
  make("B1", b);
  GameObject* keep2 = make("Keep2");
  GameObject* c1 = make("C1", keep2);
  GameObject* c2 = make("C2", keep2);
  GameObject* late = make("Late");
  Ref<GameObject> lateRef = late;
  // Taken once all nine objects exist, so the difference at the end counts just those freed.
  const std::size_t existing = GameObject::ExistingCount();

  Ref<GameObject> aRef = a;
  // Runs as the third hook, after those of A1 and A, while the batch is still being worked
  // through.
  b->GetComponent<Doomed>()->onDestroy = [&] {
    EXPECT_EQ(aRef, nullptr) << "an earlier one reads as gone";
    GameObject::DestroyImmediate(late);  // waits for the batch
    EXPECT_TRUE(lateRef);
  };
  // Mixes the awkward inputs: a child ahead of its own parent, a null, and A1 a second time when
  // it is already gone. None of them may add a hook call.
  const std::vector<Ref<GameObject>> batch{a1, a, b, c1, nullptr, a1};
  GameObject::DestroyImmediate(batch);

  // A1 is not repeated when its parent A goes. B1 was not in the batch but follows its parent B,
  // and Late comes last because it was asked for during the batch.
  EXPECT_THAT(g_journal, ElementsAre("A1:OnDestroy", "A:OnDestroy", "B:OnDestroy", "B1:OnDestroy", "C1:OnDestroy",
                                     "Late:OnDestroy"));
  for (const Ref<GameObject>& ref : batch) EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(lateRef, nullptr);
  std::vector<GameObject*> roots = engine::World::Current().ActiveScene()->GetRootGameObjects();
  EXPECT_THAT(roots, ElementsAre(keep1, keep2));
  EXPECT_EQ(keep2->GetTransform().ChildCount(), 1);
  EXPECT_EQ(keep2->FindChild("C2"), c2);
  // The six are A1, A, B, B1, C1 and Late; Keep1, Keep2 and C2 remain.
  EXPECT_EQ(GameObject::ExistingCount(), existing - 6) << "all freed";
}

TEST_F(DestructionTest, DestroyingAComponentLeavesItsObject) {
  GameObject* object = GameObject::Create("O");
  Ref<Doomed> deferred = object->AddComponent<Doomed>();
  Ref<Other> immediate = object->AddComponent<Other>();
  // Both ways on one object: the first component stays attached until RunFrame, the second is gone
  // when its call returns.
  GameObject::Destroy(deferred.Get());
  GameObject::DestroyImmediate(immediate.Get());
  EXPECT_EQ(immediate, nullptr);
  EXPECT_EQ(object->GetComponent<Other>(), nullptr);
  EXPECT_TRUE(deferred);
  EXPECT_EQ(object->GetComponent<Doomed>(), deferred.Get()) << "still there until the frame ends";
  RunFrame();
  EXPECT_EQ(deferred, nullptr);
  EXPECT_EQ(object->GetComponent<Doomed>(), nullptr);
  EXPECT_TRUE(object->Components().empty());
  EXPECT_EQ(object->GetName(), "O");
}

TEST_F(DestructionTest, DestructionAskedForInOnDestroyFinishesInTheSameFrame) {
  GameObject* first = GameObject::Create("A");
  GameObject* second = GameObject::Create("B");
  second->AddComponent<Doomed>();
  Ref<GameObject> secondRef = second;
  // B is asked for only while A is being destroyed at the end of the frame, so the frame has to
  // look again for new requests rather than finish one fixed list.
  first->AddComponent<Doomed>()->onDestroy = [second] { GameObject::Destroy(second); };
  GameObject::Destroy(first);
  GameObject::Destroy(first);  // twice is once
  RunFrame();
  EXPECT_EQ(secondRef, nullptr);
  // Only the last two entries matter, since both objects also write their updates earlier in the
  // frame.
  EXPECT_THAT(std::vector<std::string>(g_journal.end() - 2, g_journal.end()), ElementsAre("A:OnDestroy", "B:OnDestroy"));
  EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "A:OnDestroy"), 1);
}

TEST_F(DestructionTest, ReferencesCompareByTarget) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  Ref<GameObject> refA = a;
  Ref<GameObject> alsoA = a;
  Ref<GameObject> refB = b;
  Ref<GameObject> none;
  EXPECT_EQ(refA, alsoA);
  EXPECT_FALSE(refA == refB);
  EXPECT_EQ(none, nullptr);
  EXPECT_TRUE(refA == a);
  // A reference to a base class sees the same object.
  Ref<engine::Component> asComponent = Ref<Other>(a->AddComponent<Other>());
  EXPECT_EQ(asComponent.Get(), a->GetComponent<Other>());
  GameObject::DestroyImmediate(a);
  GameObject::DestroyImmediate(b);
  EXPECT_EQ(refA, none) << "both null now";
  EXPECT_EQ(asComponent, nullptr);
}

TEST_F(DestructionTest, HooksThatDestroyMoreAtOnceDoNotPullTheTreeAway) {
  struct Case {
    const char* name;
    bool destroyComponentFirst;  // otherwise the child object
    bool inOnDisable;            // otherwise in OnDestroy
    bool targetIsParent;         // otherwise the hook's own object
  };
  const std::vector<Case> cases = {
      {"component's OnDestroy destroys its own object", true, false, false},
      {"component's OnDisable destroys its own object", true, true, false},
      {"child's OnDestroy destroys its parent", false, false, true},
      {"child's OnDisable destroys its parent", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with an empty world, as survivors of the last one would otherwise still run
    // in RunFrame.
    RestartEngine({});
    // Cleared after the restart, because shutting down the old engine can itself run OnDestroy and
    // add entries.
    g_journal.clear();
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->GetTransform());
    parent->AddComponent<Doomed>();
    auto* hook = child->AddComponent<Doomed>();
    GameObject* target = c.targetIsParent ? parent : child;
    std::function<void()> destroyTarget = [target] { GameObject::DestroyImmediate(target); };
    if (c.inOnDisable) {
      class DisableHook : public engine::Component {
       public:
        void OnDisable() override {
          // Emptied first, so being disabled again during the destruction it sets off does nothing
          // more.
          if (action) std::exchange(action, nullptr)();
        }
        std::function<void()> action;
      };
      // Added after the Doomed component, which makes it the last in the child's list; the back()
      // below relies on that.
      child->AddComponent<DisableHook>()->action = destroyTarget;
    } else {
      hook->onDestroy = destroyTarget;
    }
    Ref<GameObject> parentRef = parent;
    Ref<GameObject> childRef = child;
    if (c.destroyComponentFirst) {
      // Destroying the DisableHook disables it first, and its action then destroys the object that
      // owns it, in the middle of the component's own removal.
      if (c.inOnDisable) GameObject::DestroyImmediate(child->GetComponents<engine::Component>().back());
      else GameObject::DestroyImmediate(hook);
    } else {
      // The child's hook destroys the parent, whose tree includes the child already being
      // destroyed. The child is thus reached twice but may be torn down only once.
      GameObject::DestroyImmediate(child);
    }
    EXPECT_EQ(childRef, nullptr);
    // The parent goes only when it was the target; destroying the child alone must leave it.
    EXPECT_EQ(parentRef == nullptr, c.targetIsParent);
    // Runs a frame over what is left, so that a destroyed component still on a hook list would be
    // called here. The count below then covers both the destruction and this frame.
    RunFrame();
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "C:OnDestroy"), 1);
  }
}

// Runs an action from Awake or OnDisable, once.
class HookAction : public engine::Component {
 public:
  // The flag wins over the action. It is the way to reach a clone, which has no action set when it
  // wakes inside Instantiate.
  void Awake() override {
    if (destroyOnAwake) GameObject::DestroyImmediate(&GetGameObject());
    else Run(onAwake);
  }
  void OnDisable() override { Run(onDisable); }
  void Describe(engine::FieldVisitor& v) override { v("destroyOnAwake", destroyOnAwake); }
  // A designer field, so clones take it; the actions below stay with the object they were set on.
  bool destroyOnAwake = false;
  std::function<void(HookAction&)> onAwake;
  std::function<void(HookAction&)> onDisable;

 private:
  // Takes the member by reference to empty it before the call. The action itself lives in a
  // temporary, so it can finish even if it destroys this component.
  void Run(std::function<void(HookAction&)>& action) {
    if (action) std::exchange(action, nullptr)(*this);
  }
};

void DestroyOwnObject(HookAction& self) { GameObject::DestroyImmediate(&self.GetGameObject()); }

TEST_F(DestructionTest, ImmediateDestructionFromActivationHooksFinishesBeforeTheCallReturns) {
  struct Case {
    const char* name;
    // Builds the objects, runs the activation; returns {what must be gone, what must stay}.
    std::function<std::pair<Ref<GameObject>, Ref<GameObject>>()> run;
    bool somethingStays = true;
  };
  const std::vector<Case> cases = {
      {"Awake in a subtree being activated",
       [] {
         GameObject* parent = GameObject::Create("P");
         // Kept inactive while the tree is built, so no Awake runs before its action is set.
         // SetActive(true) then wakes everything in one walk, which has to get past the destroyed
         // C, its second component and on to After.
         parent->SetActive(false);
         GameObject* child = GameObject::Create("C", &parent->GetTransform());
         child->AddComponent<HookAction>()->onAwake = DestroyOwnObject;
         child->AddComponent<Doomed>();
         GameObject::Create("After", &parent->GetTransform())->AddComponent<Doomed>();
         Ref<GameObject> gone = child;
         parent->SetActive(true);
         return std::pair{gone, Ref<GameObject>(parent)};
       }},
      {"Awake in a clone coming to life",
       [] {
         GameObject* source = GameObject::Create("Source");
         // The source has woken with the flag still false and so survives. Its clone copies true
         // and destroys itself on waking, before Instantiate returns.
         source->AddComponent<HookAction>()->destroyOnAwake = true;  // after its own Awake
         GameObject::Create("Part", &source->GetTransform())->AddComponent<Doomed>();
         GameObject* holder = GameObject::Create("Holder");
         GameObject::Instantiate(*source, &holder->GetTransform());
         EXPECT_TRUE(holder->Children().empty());
         return std::pair{Ref<GameObject>(), Ref<GameObject>(source)};  // the clone is checked above
       }},
      {"OnDisable of a child while its parent goes inactive",
       [] {
         GameObject* parent = GameObject::Create("P");
         GameObject* first = GameObject::Create("C1", &parent->GetTransform());
         first->AddComponent<HookAction>()->onDisable = DestroyOwnObject;
         first->AddComponent<Doomed>();
         GameObject::Create("C2", &parent->GetTransform())->AddComponent<Doomed>();
         Ref<GameObject> gone = first;
         parent->SetActive(false);
         // The walk must carry on after C1 has destroyed itself, or C2 would still count as
         // active.
         EXPECT_FALSE(parent->FindChild("C2")->ActiveInHierarchy());
         return std::pair{gone, Ref<GameObject>(parent)};
       }},
      {"OnDisable destroying the object going inactive",
       [] {
         GameObject* parent = GameObject::Create("P");
         GameObject* child = GameObject::Create("C", &parent->GetTransform());
         // The parent is destroyed from inside its own SetActive call, with a second child still
         // to be visited. Its raw pointer is of no use afterwards, so only the reference taken
         // beforehand is returned.
         child->AddComponent<HookAction>()->onDisable = [parent](HookAction&) { GameObject::DestroyImmediate(parent); };
         GameObject::Create("C2", &parent->GetTransform())->AddComponent<Doomed>();
         Ref<GameObject> gone = parent;
         parent->SetActive(false);
         return std::pair{gone, Ref<GameObject>()};
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartEngine({});
    auto [gone, stays] = c.run();
    // Checked before RunFrame: the object must be gone when the activating call returns, not at
    // the end of a frame.
    EXPECT_EQ(gone, nullptr);
    if (c.somethingStays) {
      EXPECT_TRUE(stays);
    }
    RunFrame();
  }
}

TEST_F(DestructionTest, ACloneThatDestroysItselfWhileWakingComesBackAsNull) {
  GameObject original("Template");  // not live, like a template's root: never wakes itself
  original.AddComponent<SelfDestructing>();
  // The clone wakes and destroys itself within the call. The variants with a placement, without
  // one and with a parent must all report that by returning null.
  EXPECT_EQ(GameObject::Instantiate(original, glm::vec3(0.0f), glm::quat(1, 0, 0, 0)), nullptr)
      << "never a pointer to a freed object";
  EXPECT_EQ(GameObject::Instantiate(original), nullptr);
  GameObject* parent = GameObject::Create("Parent");
  EXPECT_EQ(GameObject::Instantiate(original, &parent->GetTransform()), nullptr);
  // The destroyed clone must not stay in the parent's list of children either.
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0);
}

// Unloading frees the whole scene, also what its objects' OnDestroy made in it meanwhile, and an
// unload asked for by a hook in the middle of a walk over objects waits for the walk to end: no
// freed component may stay in the frame's hook lists.
TEST_F(DestructionTest, UnloadingASceneFreesAllItHoldsOnlyOnceNothingWalksIt) {
  engine::World& world = engine::World::Current();
  engine::Scene& level = world.CreateScene("Level");
  // Made active so that the objects created next, including Late from within OnDestroy, belong to
  // the scene being unloaded.
  world.SetActiveScene(&level);
  auto* doomed = GameObject::Create("V")->AddComponent<Doomed>();
  Ref<GameObject> late;
  doomed->onDestroy = [&late] {
    late = GameObject::Create("Late");
    late->AddComponent<Doomed>();
  };
  world.UnloadScene(level);
  EXPECT_EQ(late, nullptr);
  EXPECT_EQ(world.FindScene("Level"), nullptr);
  RunFrame();
  // Late has its own OnDestroy but no update, although a frame ran: it was freed with the scene
  // and is on no hook list.
  EXPECT_THAT(g_journal, ElementsAre("V:OnDestroy", "Late:OnDestroy"));

  g_journal.clear();
  engine::Scene& next = world.CreateScene("Next");
  world.SetActiveScene(&next);
  Ref<GameObject> victim = GameObject::Create("W");
  victim->AddComponent<Doomed>();
  GameObject* holder = GameObject::Create("Holder");
  // Moves the holder out of the scene, so the unloader beneath it survives the unload that it asks
  // for itself.
  GameObject::DontDestroyOnLoad(holder);
  // Inactive until the action is set; SetActive(true) further down then starts the walk during
  // which the unload is requested.
  holder->SetActive(false);
  GameObject* unloader = GameObject::Create("Unloader", &holder->GetTransform());
  unloader->AddComponent<HookAction>()->onAwake = [&world, &next, &victim](HookAction&) {
    world.UnloadScene(next);
    // The scene can no longer be found right after the request, although its objects are still
    // alive.
    EXPECT_EQ(world.FindScene("Next"), nullptr);
    EXPECT_TRUE(victim) << "freed only once the activation walk is over";
  };
  unloader->AddComponent<Doomed>();
  holder->SetActive(true);
  // The delay ends with the walk: W is gone when SetActive returns, before any frame, so the
  // journal has its OnDestroy but no update.
  EXPECT_EQ(victim, nullptr);
  RunFrame();
  EXPECT_THAT(g_journal, ElementsAre("W:OnDestroy", "Unloader:Update", "Unloader:Late"));
}

// Hooks at shutdown still reach the engine: stopping routines or destroying more objects from
// OnDestroy must work while the engine goes away.
TEST(EngineShutdownTest, OnDestroyMayUseTheWorldWhileTheEngineGoes) {
  // Declared outside the block because the hooks write to it while the engine is being destroyed
  // at the block's end.
  std::vector<std::string> journal;
  {
    // The test owns its engine instead of using the EngineTest fixture, so that it can watch it
    // go.
    engine::Engine engine;
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject* spare = GameObject::Create("Spare");
    auto* doomed = keeper->AddComponent<Doomed>();
    doomed->onDestroy = [&journal, doomed, spare] {
      doomed->StopAllRoutines();
      // Spare is asked for while shutdown would destroy it anyway; the journal must show its hook
      // once, after the keeper's.
      GameObject::Destroy(spare);
      GameObject::Create("Late");
      journal.push_back("keeper gone");
    };
    spare->AddComponent<Doomed>()->onDestroy = [&journal] { journal.push_back("spare gone"); };
  }
  EXPECT_THAT(journal, ElementsAre("keeper gone", "spare gone"));
  EXPECT_FALSE(engine::Engine::HasCurrent());
}

}  // namespace
