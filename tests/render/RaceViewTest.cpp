#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/Camera.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneDrawer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "framework/GameApp.h"
#include "framework/UIPool.h"
#include "race/GameController.h"
#include "race/MapController.h"
#include "race/RoleController.h"
#include "riders/BaseCharacter.h"
#include "tests/render/BootSceneWindow.h"

namespace {

using engine::GameObject;

// Pure magenta, lit: no green at all, which every skin, the sky, the road and the fog have (the
// purple skin keeps 26 of 255 even in shade).
constexpr engine::Color kMarker{1.0f, 0.0f, 1.0f, 1.0f};
bool Marked(const Rgba& p) { return p.r > 100 && p.b > 100 && std::abs(p.r - p.b) < 40 && p.g < 12; }

void Mark(GameObject& object) {
  for (engine::MeshRenderer* renderer : object.GetComponentsInChildren<engine::MeshRenderer>())
    renderer->SetMaterials({engine::MaterialSlot::FromColor(kMarker)});
}

// The shipped game in a phone-sized window, played from the login screen into a running race.
class RaceViewTest : public BootSceneWindow {
 protected:
  void StartRace() {
    RunUntilLogin();
    Click(CentreOf("TapToPlay"));
    for (int i = 0; i < 900; ++i) {
      GameController* controller = GameController::TheController();
      if (controller && controller->GetState() == GameState::Run) break;
      RunFrames(1);
    }
    controller = GameController::TheController();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->GetState(), GameState::Run) << "the match screen and countdown never started the race";
    roster = controller->GetRoleController();
    ASSERT_NE(roster, nullptr);
    player = roster->m_player.Get();
    ASSERT_NE(player, nullptr);
  }

  // Where a world point lands through the main camera, in pixels from the bottom-left.
  glm::vec2 OnScreen(const glm::vec3& world) const {
    const engine::Camera* camera = engine::Camera::Main();
    const engine::Transform& eye = camera->GetTransform();
    const glm::vec3 d = world - eye.Position();
    const float depth = glm::dot(d, eye.Forward());
    EXPECT_GT(depth, camera->GetNearClipPlane()) << "behind the camera";
    const float halfHeight = std::tan(glm::radians(camera->GetFieldOfView()) * 0.5f) * depth;
    const float halfWidth = halfHeight * static_cast<float>(Width()) / static_cast<float>(Height());
    return {(glm::dot(d, eye.Right()) / halfWidth + 1.0f) * 0.5f * static_cast<float>(Width()),
            (glm::dot(d, eye.Up()) / halfHeight + 1.0f) * 0.5f * static_cast<float>(Height())};
  }
  engine::UiRect Around(glm::vec2 centre, float half) const { return {centre - glm::vec2(half), centre + glm::vec2(half)}; }
  engine::UiRect Screen() const { return {{0.0f, 0.0f}, {static_cast<float>(Width()), static_cast<float>(Height())}}; }

  GameController* controller = nullptr;
  RoleController* roster = nullptr;
  BaseCharacter* player = nullptr;
};

// Once the start move has settled the chase camera has the player's rider in view, whole and
// where the camera's pose puts it, and in the lower half of the screen so the road ahead shows.
TEST_F(RaceViewTest, ThePlayersRiderIsDrawnWhereTheChaseCameraSeesIt) {
  StartRace();
  RunFrames(90);
  GameObject* model = player->m_mount->GetModel();
  ASSERT_NE(model, nullptr);
  Mark(*model);
  const engine::Texture frame = DrawFrame();
  const glm::vec2 expected = OnScreen(player->GetTransform().Position() + glm::vec3(0.0f, 1.2f, 0.0f));
  const PixelCount rider = CountPixels(frame, Around(expected, 360.0f), Marked);
  EXPECT_GT(rider.inside, 4000) << "the rider is drawn, at a size one reads at a glance";
  EXPECT_EQ(rider.outside, 0) << "nothing of it strays far from where the camera sees it";
  EXPECT_NEAR(rider.centroid.x, expected.x, 50.0f);
  EXPECT_NEAR(rider.centroid.y, expected.y, 60.0f);
  EXPECT_LT(expected.y, 0.5f * static_cast<float>(Height()));
}

// Forty-five metres before the far finish arch, it stands clear of the fog across the road
// ahead, where the camera puts it.
TEST_F(RaceViewTest, TheFinishArchIsVisibleNearTheEnd) {
  StartRace();
  MapController* map = controller->GetMapController();
  ASSERT_NE(map, nullptr);
  ASSERT_GE(map->m_PathItems.size(), 2u);
  GameObject* arch = map->m_PathItems[1].Get();  // the end path piece at the far end
  ASSERT_NE(arch, nullptr);
  GameObject* banner = arch->GetTransform().Find("Banner") ? &arch->GetTransform().Find("Banner")->GetGameObject() : nullptr;
  ASSERT_NE(banner, nullptr);
  Mark(*banner);

  RunFrames(90);  // the camera has eased into the follow
  const glm::vec3 at = player->GetTransform().Position();
  player->GetTransform().SetPosition({at.x, at.y, arch->GetTransform().Position().z - 45.0f});
  RunFrames(3);
  const engine::Texture frame = DrawFrame();
  const glm::vec2 expected = OnScreen(banner->GetTransform().Position());
  const PixelCount seen = CountPixels(frame, Screen(), Marked);

  EXPECT_GT(seen.inside, 2000) << "the banner shows, unfogged and uncovered";
  EXPECT_NEAR(seen.centroid.x, expected.x, 40.0f);
  EXPECT_NEAR(seen.centroid.y, expected.y, 40.0f);
}

// The HUD's row for the player shows its place, drawn over the 3D view: the number's pixels are
// there, and they go when only that text is switched off.
TEST_F(RaceViewTest, TheHudsPlaceTextIsDrawnOverTheScene) {
  StartRace();
  RunFrames(30);
  GameObject* hud = GameApp::UI()->Pool()->m_levelUI.Get();
  ASSERT_NE(hud, nullptr);
  engine::Text* place = nullptr;
  for (int i = 0; i < 4 && !place; ++i) {
    engine::Transform* row = hud->GetTransform().Find("grid/" + std::to_string(i));
    if (!row || !row->GetGameObject().ActiveInHierarchy()) continue;
    auto* name = row->Find("Text")->GetGameObject().GetComponent<engine::Text>();
    if (name->GetText() == player->m_data.m_name) place = row->Find("Number")->GetGameObject().GetComponent<engine::Text>();
  }
  ASSERT_NE(place, nullptr) << "the board has a row for the player";
  EXPECT_EQ(place->GetText(), std::to_string(player->GetRanking()));
  const engine::UiRect rect = place->GetGameObject().GetComponent<engine::RectWidget>()->ScreenRect(Width(), Height());
  const engine::Color colour = place->GetColor();
  auto textColoured = [&](const Rgba& p) {
    return std::abs(p.r - colour.r * 255.0f) < 14.0f && std::abs(p.g - colour.g * 255.0f) < 14.0f &&
           std::abs(p.b - colour.b * 255.0f) < 14.0f;
  };
  const int shown = CountPixels(DrawFrame(), rect, textColoured).inside;
  EXPECT_GT(shown, 60);
  place->SetEnabled(false);
  const int hidden = CountPixels(DrawFrame(), rect, textColoured).inside;
  EXPECT_LT(hidden, shown / 5) << "the pixels were the text's, not the scene's";
}

// On the start grid, rows of riders alongside and behind each other crowd their place labels
// together: the labels drawn never overlap, some give way, and several still show.
TEST_F(RaceViewTest, PlaceLabelsOfRidersAlongsideDoNotOverlapOnScreen) {
  StartRace();
  RunFrames(2);
  DrawFrame();
  const engine::RenderStats& stats = m_platform->GetRenderer().LastStats();
  const auto& boxes = m_platform->GetRenderer().GetSceneDrawer().LabelBoxes();
  EXPECT_GE(stats.labelsDrawn, 2) << "labels still show";
  EXPECT_GT(stats.labelsCrowdedOut, 0) << "the grid crowds some labels out";
  ASSERT_EQ(boxes.size(), static_cast<std::size_t>(stats.labelsDrawn));
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(boxes[i].Overlaps(boxes[j])) << "labels " << i << " and " << j << ": (" << boxes[i].min.x << ", "
                                                << boxes[i].min.y << ")-(" << boxes[i].max.x << ", " << boxes[i].max.y
                                                << ") and (" << boxes[j].min.x << ", " << boxes[j].min.y << ")-("
                                                << boxes[j].max.x << ", " << boxes[j].max.y << ")";
}

}  // namespace
