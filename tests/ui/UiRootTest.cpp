#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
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

TEST_F(UiRootTest, CanvasesDrawBySortOrderAndKeepSceneOrderWithinOne) {
  // The fixture's "Canvas" has sort order 0.
  NewRoot("Curtain", 5);
  NewRoot("HudA", 0);
  NewRoot("Back", -1);
  NewRoot("HudB", 0);
  engine::GameObject* kept = NewRoot("Overlay", 5);
  engine::GameObject::DontDestroyOnLoad(kept);  // kept across loads: after the scenes' own canvases
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Back", "Canvas", "HudA", "HudB", "Curtain", "Overlay"}));

  m_canvas->SetActive(false);
  EXPECT_EQ(DrawOrder(), (std::vector<std::string>{"Back", "HudA", "HudB", "Curtain", "Overlay"}))
      << "inactive canvases are left out";
}

}  // namespace
