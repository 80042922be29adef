/*
 * Checks the order in which UI roots are drawn: by sort order, and among equals by their place in
 * the scenes. DrawOrder asks the engine, while WalkedOrder works out the same list independently
 * from the object trees. The first test changes the hierarchy step by step and compares the two
 * after each step; the second compares the engine's list with names written out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace {

using UiRootTest = UiTestScene;

std::vector<std::string> DrawOrder() {
  std::vector<engine::UiRoot*> roots;
  engine::UiRoot::CollectInDrawOrder(engine::World::Current(), roots);
  std::vector<std::string> names;
  for (engine::UiRoot* root : roots) names.push_back(root->GetGameObject().GetName());
  return names;
}

// The order by a walk over every object, as a frame once found it: the scenes in loading order,
// then the one kept across loads, each tree depth first, then a stable sort by sort order.
std::vector<std::string> WalkedOrder() {
  engine::World& world = engine::World::Current();
  std::vector<engine::UiRoot*> roots;
  auto collect = [&](const engine::Scene& scene) {
    for (const auto& top : scene.Roots())
      top->ForEachInTree(
          [&](engine::GameObject& object) {
            // An object may carry more than one root, and each gets its own entry.
            for (engine::UiRoot* root : object.GetComponents<engine::UiRoot>())
              if (root->IsActiveAndEnabled()) roots.push_back(root);
          },
          false);
  };
  world.ForEachLoadedScene(collect);
  collect(world.DontDestroyOnLoadScene());
  // The sort has to be stable: roots with equal sort orders must keep the order of the walk.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const engine::UiRoot* a, const engine::UiRoot* b) { return a->SortOrder() < b->SortOrder(); });
  std::vector<std::string> names;
  for (engine::UiRoot* root : roots) names.push_back(root->GetGameObject().GetName());
  return names;
}

TEST_F(UiRootTest, TheKeptOrderIsTheWalkedOrderAfterEveryKindOfChange) {
  engine::GameObject* curtain = NewRoot("Curtain", 5);
  engine::GameObject* hudA = NewRoot("HudA", 0);
  engine::GameObject* back = NewRoot("Back", -1);
  engine::GameObject* hudB = NewRoot("HudB", 0);
  engine::GameObject* popup = NewRoot("Popup", 0);
  // A nested root is still listed by itself, right after its parent when their sort orders are
  // equal.
  popup->GetTransform().SetParent(&hudA->GetTransform());
  engine::GameObject* holder = engine::GameObject::Create("Holder");
  engine::GameObject::DontDestroyOnLoad(NewRoot("Overlay", 5));
  // The changes build on each other, so their order matters. Destroying HudB also removes Popup,
  // its child by then, and no later change may use either pointer.
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"as made", [] {}},
      {"a sort order lowered", [&] { hudB->GetComponent<engine::UiRoot>()->SetSortOrder(-2); }},
      {"a root moved to the front of its scene", [&] { hudA->GetTransform().SetSiblingIndex(0); }},
      {"a nested root moved to another parent", [&] { popup->GetTransform().SetParent(&hudB->GetTransform()); }},
      {"a root put under a plain object", [&] { back->GetTransform().SetParent(&holder->GetTransform()); }},
      {"the plain object moved to the front", [&] { holder->GetTransform().SetSiblingIndex(0); }},
      {"a root deactivated", [&] { m_canvas->SetActive(false); }},
      {"a root's component disabled", [&] { hudA->GetComponent<engine::UiRoot>()->SetEnabled(false); }},
      {"both back, in hierarchy order, not in the order they came back", [&] {
         hudA->GetComponent<engine::UiRoot>()->SetEnabled(true);
         m_canvas->SetActive(true);
       }},
      {"a root kept across loads", [&] { engine::GameObject::DontDestroyOnLoad(curtain); }},
      {"a sort order raised to tie", [&] { back->GetComponent<engine::UiRoot>()->SetSortOrder(5); }},
      {"a root destroyed", [&] { engine::GameObject::DestroyImmediate(hudB); }},
      {"a root made in a new scene",
       [&] {
         engine::Scene& later = engine::World::Current().CreateScene("Later");
         // New objects go to the active scene, so the scene is switched before the root is made.
         engine::World::Current().SetActiveScene(&later);
         NewRoot("Late", 0);
       }},
  };
  for (const Case& c : cases) {
    c.change();
    Frame();
    EXPECT_EQ(DrawOrder(), WalkedOrder()) << c.what;
  }
  // Sort order 0 gives HudA, moved to the front, then Canvas, then Late from the newer scene. At 5
  // Back comes first because it is in a loaded scene; Overlay and Curtain follow in the order they
  // were set to be kept.
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"HudA", "Canvas", "Late", "Back", "Overlay", "Curtain"}));
}

TEST_F(UiRootTest, CanvasesDrawBySortOrderAndKeepSceneOrderWithinOne) {
  // The fixture's "Canvas" has sort order 0.
  NewRoot("Curtain", 5);
  NewRoot("HudA", 0);
  NewRoot("Back", -1);
  NewRoot("HudB", 0);
  engine::GameObject* kept = NewRoot("Overlay", 5);
  engine::GameObject::DontDestroyOnLoad(kept);  // kept across loads: after the scenes' own canvases
  // Curtain and Overlay tie at 5, and the scene's own root goes first. This test calls no Frame(),
  // so the list has to be up to date right after a change.
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Back", "Canvas", "HudA", "HudB", "Curtain", "Overlay"}));

  m_canvas->SetActive(false);
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Back", "HudA", "HudB", "Curtain", "Overlay"}))
      << "inactive canvases are left out";
}

}  // namespace
