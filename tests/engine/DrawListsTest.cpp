/*
 * Checks that the engine's draw lists hold the renderers, labels and lights that are enabled on
 * active objects, in the order they last joined. The name helpers walk a list with ForEach and
 * turn it into object names, so one comparison covers both membership and order. Tests change
 * components through the scene calls and read the lists straight afterwards; a frame is run only
 * where a destruction is deferred.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/DirectionalLight.h"
#include "engine/render/DrawLists.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using engine::GameObject;

// What drawing finds comes from the lists the components keep as they are enabled and disabled;
// none of this needs a window.
class DrawListsTest : public EngineTest {
 protected:
  engine::DrawLists& Lists() { return GetEngine().GetDrawLists(); }

  std::vector<std::string> RendererNames() {
    std::vector<std::string> names;
    Lists().Renderers().ForEach([&](engine::MeshRenderer& r) { names.push_back(r.GetGameObject().GetName()); });
    return names;
  }
  std::vector<std::string> LabelNames() {
    std::vector<std::string> names;
    Lists().Labels().ForEach([&](engine::TextLabel3D& l) { names.push_back(l.GetGameObject().GetName()); });
    return names;
  }
  // The returned pointer stays usable only while the object lives; tests reach the object again
  // through GetGameObject.
  engine::MeshRenderer* Renderer(const std::string& name, engine::Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->AddComponent<engine::MeshRenderer>();
  }
};

TEST_F(DrawListsTest, ARendererLeavesWhenDisabledDeactivatedOrDestroyedAndJoinsWhenEnabledOrCloned) {
  engine::MeshRenderer* a = Renderer("A");
  GameObject* holder = GameObject::Create("Holder");
  // B hangs under Holder so that the table can take it out and bring it back through its parent,
  // without touching B's own flags.
  engine::MeshRenderer* b = Renderer("B", &holder->GetTransform());
  engine::MeshRenderer* c = Renderer("C");
  GameObject* inactive = GameObject::Create("Hidden");
  // Deactivated before the renderer is added, so the renderer has no moment in which it could
  // join.
  inactive->SetActive(false);
  inactive->AddComponent<engine::MeshRenderer>();
  EXPECT_THAT(RendererNames(), ElementsAre("A", "B", "C")) << "an inactive object's renderer never joins";

  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> expected;
  } cases[] = {
      {"disabled", [&] { a->SetEnabled(false); }, {"B", "C"}},
      {"enabled again, at the end", [&] { a->SetEnabled(true); }, {"B", "C", "A"}},
      {"its parent deactivated", [&] { holder->SetActive(false); }, {"C", "A"}},
      {"its parent active again", [&] { holder->SetActive(true); }, {"C", "A", "B"}},
      {"the hidden object shown", [&] { inactive->SetActive(true); }, {"C", "A", "B", "Hidden"}},
      {"destroyed at once", [&] { GameObject::DestroyImmediate(&c->GetGameObject()); }, {"A", "B", "Hidden"}},
      {"the renderer alone destroyed at the frame's end",
       [&] {
         // Destroy on the component leaves the object A alive and takes effect at the end of a
         // frame, hence the RunFrame before the list is read.
         GameObject::Destroy(a);
         RunFrame();
       },
       {"B", "Hidden"}},
      {"a live renderer cloned", [&] { GameObject::Instantiate(b->GetGameObject())->SetName("Clone"); },
       {"B", "Hidden", "Clone"}},
  };
  // The cases build on each other, so their order matters: A leaves {A, B, C}, comes back behind
  // C, and each later expectation starts from the list the previous case left.
  for (const Case& c : cases) {
    c.change();
    EXPECT_THAT(RendererNames(), ElementsAreArray(c.expected)) << c.what;
    EXPECT_EQ(Lists().Renderers().Count(), c.expected.size()) << c.what;
  }
}

TEST_F(DrawListsTest, ManyLeavingKeepTheOrderAndEachMemberStillLeavesByItsOwnPlace) {
  std::vector<engine::TextLabel3D*> labels;
  for (int i = 0; i < 10; ++i)
    labels.push_back(GameObject::Create("L" + std::to_string(i))->AddComponent<engine::TextLabel3D>());
  // Six leaving squeezes the holes out; the members that stay move to new places.
  for (int i : {0, 2, 3, 5, 6, 8}) labels[i]->SetEnabled(false);
  EXPECT_THAT(LabelNames(), ElementsAre("L1", "L4", "L7", "L9"));
  // L7 was eighth when it joined and is third after the squeeze. Removing by the old place would
  // miss it or take out another label.
  labels[7]->SetEnabled(false);
  EXPECT_THAT(LabelNames(), ElementsAre("L1", "L4", "L9"));
  // L2 left earlier, so enabling it appends it behind L9 instead of giving it back its place
  // between L1 and L4.
  labels[2]->SetEnabled(true);
  labels[7]->SetEnabled(false);  // already out: nothing happens
  EXPECT_THAT(LabelNames(), ElementsAre("L1", "L4", "L9", "L2"));
}

TEST_F(DrawListsTest, TheLightIsTheEarliestEnabledOneStillEnabled) {
  EXPECT_EQ(Lists().Light(), nullptr);
  auto* sun = GameObject::Create("Sun")->AddComponent<engine::DirectionalLight>();
  auto* moon = GameObject::Create("Moon")->AddComponent<engine::DirectionalLight>();
  EXPECT_EQ(Lists().Light(), sun);
  sun->SetEnabled(false);
  EXPECT_EQ(Lists().Light(), moon);
  sun->SetEnabled(true);
  EXPECT_EQ(Lists().Light(), moon) << "enabled again, it comes after the moon";
  // The sun is now the one light left, so it takes over although it joined after the moon.
  GameObject::DestroyImmediate(&moon->GetGameObject());
  EXPECT_EQ(Lists().Light(), sun);
}

}  // namespace
