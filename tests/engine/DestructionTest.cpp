#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::GameObject;
using engine::Ref;
using ::testing::ElementsAre;

std::vector<std::string> g_journal;

class Doomed : public engine::Component {
 public:
  void Update() override {
    g_journal.push_back(GetGameObject().GetName() + ":Update");
    if (onUpdate) std::exchange(onUpdate, nullptr)();
  }
  void LateUpdate() override { g_journal.push_back(GetGameObject().GetName() + ":Late"); }
  void OnDestroy() override {
    g_journal.push_back(GetGameObject().GetName() + ":OnDestroy");
    if (onDestroy) std::exchange(onDestroy, nullptr)();
  }
  std::function<void()> onUpdate;
  std::function<void()> onDestroy;
};

class Other : public engine::Component {};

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
  g_journal.clear();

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
  Ref<GameObject> copy = objectRef;
  GameObject::DestroyImmediate(victim);
  for (const Ref<GameObject>* ref : {&objectRef, &childRef, &copy}) {
    EXPECT_EQ(*ref, nullptr);
    EXPECT_FALSE(*ref);
  }
  EXPECT_EQ(childComponent, nullptr);
  EXPECT_EQ(engine::World::Current().ActiveScene()->Roots().size(), 0u);
}

TEST_F(DestructionTest, DestroyingAComponentLeavesItsObject) {
  GameObject* object = GameObject::Create("O");
  Ref<Doomed> deferred = object->AddComponent<Doomed>();
  Ref<Other> immediate = object->AddComponent<Other>();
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
  first->AddComponent<Doomed>()->onDestroy = [second] { GameObject::Destroy(second); };
  GameObject::Destroy(first);
  GameObject::Destroy(first);  // twice is once
  RunFrame();
  EXPECT_EQ(secondRef, nullptr);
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

// Hooks at shutdown still reach the engine: stopping routines or destroying more objects from
// OnDestroy must work while the engine goes away.
TEST(EngineShutdownTest, OnDestroyMayUseTheWorldWhileTheEngineGoes) {
  std::vector<std::string> journal;
  {
    engine::Engine engine;
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject* spare = GameObject::Create("Spare");
    auto* doomed = keeper->AddComponent<Doomed>();
    doomed->onDestroy = [&journal, doomed, spare] {
      doomed->StopAllRoutines();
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
