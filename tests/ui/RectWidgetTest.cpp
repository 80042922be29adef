/*
 * Checks where UI rectangles land, in canvas units and in screen pixels, for given anchors,
 * pivots, sizes and positions. The tests build widgets through the fixture's helpers, change a
 * transform, a size or the root's scaling, and then ask the RectWidget for its rectangle. The
 * screen size is passed with that call, and no test runs a frame before asking. Coordinates grow
 * rightwards and upwards from the bottom-left corner, so a widget at the top has a large y.
 */
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "UiTestScene.h"
#include "engine/ui/TweenPosition.h"

namespace {

using engine::UiRect;

// The tolerance absorbs float rounding: near 1280 neighbouring floats lie about 0.00012 apart, so
// 0.001 allows some eight steps. Failures are reported at these lines, not at the caller's, which
// is why the table-driven tests set a SCOPED_TRACE first.
void ExpectRect(const UiRect& actual, glm::vec2 min, glm::vec2 size) {
  EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
  EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
  EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
}

class RectWidgetTest : public UiTestScene {};

struct AnchorCase {
  const char* name;
  RectPlacement placement;
  glm::vec2 min;
  glm::vec2 size;
};

TEST_F(RectWidgetTest, AnchorsPivotSizeAndPositionPlaceTheRectangleInTheCanvas) {
  // Each placement lists lower anchor, upper anchor, pivot, size delta and anchored position. The
  // size is the anchor span on the parent plus the delta; the pivot sits at its own fraction of
  // that span, plus the position. In the last row x spans 180 to 540, so the width is 360 and the
  // left edge 180 + 5 = 185, while the height is 1280 - 280 = 1000 and the bottom 0 + 140.
  const AnchorCase cases[] = {
      {"centred point", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}}, {310, 615}, {100, 50}},
      {"full stretch", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0}, {720, 1280}},
      {"stretch with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}}, {10, 20}, {700, 1240}},
      {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {200, 100}, {16, -16}}, {16, 1164}, {200, 100}},
      {"bottom bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 150}, {0, 30}}, {0, 30}, {720, 150}},
      {"bottom-right pivot", {{1, 0}, {1, 0}, {1, 0}, {50, 50}, {-10, 10}}, {660, 10}, {50, 50}},
      {"stretched pivot offset", {{0.25f, 0}, {0.75f, 1}, {0, 0}, {0, -280}, {5, 140}}, {185, 140}, {360, 1000}},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* object = Widget(c.name, c.placement);
    ExpectRect(object->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), c.min, c.size);
  }
}

TEST_F(RectWidgetTest, NestedWidgetsLayOutInsideTheirParentsRectangles) {
  engine::GameObject* panel = Widget("Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {0, 0}});
  // The panel leaves 50 units free on each side, so its top-right corner is (670, 1230). Hung
  // there by its own top-right pivot, this widget starts at (570, 1130).
  engine::GameObject* corner = Widget("Corner", {{1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0}}, panel);
  engine::GameObject* inner = Widget("Inner", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {0, 0}}, corner);
  // An object without a rectangle passes its parent's on, moved by its local position.
  engine::GameObject* group = engine::GameObject::Create("Group", &corner->GetTransform());
  group->GetTransform().SetLocalPosition({5, -5, 0});
  // The rectangle handed on starts at (570 + 5, 1130 - 5), and this widget sits in its lower-left
  // corner.
  engine::GameObject* grouped = Widget("Grouped", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0}}, group);

  ExpectRect(panel->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {50, 50}, {620, 1180});
  ExpectRect(corner->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {570, 1130}, {100, 100});
  ExpectRect(inner->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {575, 1135}, {90, 90});
  ExpectRect(grouped->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {575, 1125}, {10, 10});

  // Resizing the parent moves what is anchored to it.
  panel->GetComponent<engine::RectWidget>()->SetSizeDelta({0, 0});
  // Two levels follow the change: the panel now reaches the canvas corner, its child starts at
  // (620, 1180), and the inner one keeps its margin of 5.
  ExpectRect(inner->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {625, 1185}, {90, 90});
}

TEST_F(RectWidgetTest, ScaleAndRotationTurnAboutThePivotAndReachTheChildren) {
  engine::GameObject* plate = Widget("Plate", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}});
  engine::GameObject* dot = Widget("Dot", {{1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {10, 10}, {0, 0}}, plate);
  plate->GetTransform().SetLocalScale({2, 2, 1});
  ExpectRect(plate->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {260, 540}, {200, 200});
  // The dot's centre is 50 units right of the plate's pivot. Doubled, that puts it at x 460, and
  // with its own size doubled to 20 the left edge is 450.
  ExpectRect(dot->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {450, 630}, {20, 20});

  plate->GetTransform().SetLocalScale({1, 1, 1});
  plate->GetComponent<engine::RectWidget>()->SetSizeDelta({200, 100});
  plate->GetTransform().SetLocalEulerAngles({0, 0, 90});
  // WorldRect is the upright box around the turned shape, so 200 by 100 becomes 100 by 200 about
  // the centre (360, 640).
  ExpectRect(plate->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {310, 540}, {100, 200});
  // The right-hand edge turned to the top.
  ExpectRect(dot->GetComponent<engine::RectWidget>()->WorldRect(720, 1280), {355, 735}, {10, 10});

  // A zero scale leaves nothing to see and nothing to hit.
  plate->GetTransform().SetLocalScale({0, 0, 1});
  // The tested point is the pivot itself, where the whole rectangle has collapsed to.
  const engine::UiPlacement placement = plate->GetComponent<engine::RectWidget>()->Placement(720, 1280);
  EXPECT_FALSE(placement.Contains({360, 640}));
}

struct ScreenCase {
  const char* name;
  int width;
  int height;
  float match;
  float scale;
  glm::vec2 canvas;
  bool expand = false;
};

TEST_F(RectWidgetTest, TheRootScalesTheCanvasToTheScreenByWidthHeightOrABlend) {
  // A match of 0 takes screen width / 720 as the scale, and 1 takes height / 1280. The blend is
  // geometric: 1440 / 720 = 2 and 640 / 1280 = 0.5 meet at 1, where a plain average would give
  // 1.25. Expanding takes the smaller ratio whatever the match is: 1536 / 720 = 2.13 and 2048 /
  // 1280 = 1.6 give 1.6.
  const ScreenCase cases[] = {
      {"reference screen", 720, 1280, 0.0f, 1.0f, {720, 1280}},
      {"double size", 1440, 2560, 0.0f, 2.0f, {720, 1280}},
      {"taller phone, width matched", 720, 1560, 0.0f, 1.0f, {720, 1560}},
      {"landscape window, height matched", 1280, 720, 1.0f, 0.5625f, {1280 / 0.5625f, 1280}},
      {"blend keeps the scale between", 1440, 640, 0.5f, 1.0f, {1440, 640}},
      // Expanding: the side with less room sets the scale, the canvas never shrinks below the reference.
      {"expand, 3:4 tablet gains width", 720, 960, 0.0f, 0.75f, {960, 1280}, true},
      {"expand, tall phone gains height", 720, 1560, 1.0f, 1.0f, {720, 1560}, true},
      {"expand, large 3:4 tablet", 1536, 2048, 0.0f, 1.6f, {960, 1280}, true},
  };
  engine::GameObject* topBar = Widget("TopBar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}});
  auto* rect = topBar->GetComponent<engine::RectWidget>();
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The root keeps both settings from row to row, so each row must set both.
    m_root->SetMatchWidthOrHeight(c.match);
    m_root->SetExpand(c.expand);
    EXPECT_NEAR(m_root->ScaleFactor(c.width, c.height), c.scale, 1e-5f);
    EXPECT_NEAR(m_root->CanvasSize(c.width, c.height).x, c.canvas.x, 1e-2f);
    EXPECT_NEAR(m_root->CanvasSize(c.width, c.height).y, c.canvas.y, 1e-2f);
    // The bar spans the real screen's top edge whatever its aspect.
    ExpectRect(rect->WorldRect(c.width, c.height), {0, c.canvas.y - 100}, {c.canvas.x, 100});
    const UiRect onScreen = rect->ScreenRect(c.width, c.height);
    EXPECT_NEAR(onScreen.min.x, 0.0f, 1e-2f);
    EXPECT_NEAR(onScreen.Max().x, static_cast<float>(c.width), 1e-2f);
    EXPECT_NEAR(onScreen.Max().y, static_cast<float>(c.height), 1e-2f);
    EXPECT_NEAR(onScreen.size.y, 100 * c.scale, 1e-2f);
  }
}

TEST_F(RectWidgetTest, LocalPositionIsTheAnchoredPosition) {
  // The curtain's halves: anchored at the middle, moved by their local y.
  engine::GameObject* up = Widget("Up", {{0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 640}, {0, 0}});
  auto* rect = up->GetComponent<engine::RectWidget>();
  // The z of 3 plays no part in the layout; it is there to show that SetAnchoredPosition below
  // leaves it alone.
  up->GetTransform().SetLocalPosition({0, 700, 3});
  EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(0, 700));
  ExpectRect(rect->WorldRect(720, 1280), {0, 1340}, {720, 640});

  rect->SetAnchoredPosition({10, 20});
  EXPECT_EQ(up->GetTransform().LocalPosition(), glm::vec3(10, 20, 3));
  ExpectRect(rect->WorldRect(720, 1280), {10, 660}, {720, 640});

  // A position tween moves the rectangle the same way.
  auto* tween = up->AddComponent<engine::TweenPosition>();
  tween->SetFrom({0, 0, 0});
  tween->SetTo({0, 700, 0});
  // Sampling poses at once, without a frame. Halfway is y 350, so the bottom edge is 640 + 350 =
  // 990, and x returns from 10 to 0.
  tween->Sample(0.5f, false);
  ExpectRect(rect->WorldRect(720, 1280), {0, 990}, {720, 640});
}

TEST_F(RectWidgetTest, AWidgetOutsideAnyRootLiesOnTheReferenceCanvas) {
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* rect = loose->AddComponent<engine::RectWidget>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetSizeDelta({0, 0});
  ExpectRect(rect->WorldRect(1440, 2560), {0, 0}, {720, 1280});
  ExpectRect(rect->ScreenRect(1440, 2560), {0, 0}, {1440, 2560});
  // The root object's own rectangle is ignored: the canvas is the screen.
  auto* rootRect = m_canvas->AddComponent<engine::RectWidget>();
  rootRect->SetSizeDelta({10, 10});
  ExpectRect(rootRect->WorldRect(720, 1280), {0, 0}, {720, 1280});
}

}  // namespace
