#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets/SceneLoader.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/GlyphAtlasSet.h"
#include "engine/render/UiDrawer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoot.h"
#include "framework/FrameworkExpand.h"
#include "framework/LoadingType.h"
#include "framework/PlayerDataModule.h"
#include "race/GameController.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// Portrait phones and tablets the screens must hold on: 9:16, 9:19.5 and 3:4.
struct ScreenSize {
  const char* name;
  int width;
  int height;
};
constexpr ScreenSize kSizes[] = {{"9:16", 720, 1280}, {"9:19.5", 720, 1560}, {"3:4", 1536, 2048}};

constexpr float kSlack = 0.5f;  // reference pixels of rounding

struct Placed {
  const engine::GameObject* object;
  engine::UiRect rect;
};

std::string PathOf(const engine::GameObject& object) {
  std::string path = object.GetName();
  for (const engine::GameObject* up = object.GetParent(); up && !up->GetComponent<engine::UiRoot>(); up = up->GetParent())
    path = up->GetName() + "/" + path;
  return path;
}

bool Inside(const engine::UiRect& inner, const engine::UiRect& outer) {
  return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
         inner.Max().x <= outer.Max().x + kSlack && inner.Max().y <= outer.Max().y + kSlack;
}

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
  return std::min(a.Max().x, b.Max().x) - std::max(a.min.x, b.min.x) > kSlack &&
         std::min(a.Max().y, b.Max().y) - std::max(a.min.y, b.min.y) > kSlack;
}

bool Draws(const engine::GameObject& object) {
  return object.GetComponent<engine::Image>() || object.GetComponent<engine::Text>();
}

// Something of it or below it shows on screen.
bool DrawsInTree(const engine::GameObject& object) {
  if (!object.ActiveInHierarchy() || !object.GetComponent<engine::RectWidget>()) return false;
  if (Draws(object)) return true;
  return std::any_of(object.Children().begin(), object.Children().end(), [](const auto& c) { return DrawsInTree(*c); });
}

// Images only, no text, in all it shows: a plate that something may sit on.
bool ImagesOnly(const engine::GameObject& object) {
  if (object.GetComponent<engine::Text>()) return false;
  return std::all_of(object.Children().begin(), object.Children().end(),
                     [](const auto& c) { return !DrawsInTree(*c) || ImagesOnly(*c); });
}

// An input field shows its text or its placeholder in the same place, never both.
bool Alternates(const engine::GameObject& a, const engine::GameObject& b) {
  const auto* field = a.GetParent() ? a.GetParent()->GetComponent<engine::InputField>() : nullptr;
  if (!field) return false;
  const auto* ta = a.GetComponent<engine::Text>();
  const auto* tb = b.GetComponent<engine::Text>();
  return ta && tb && ((ta == field->TextComponent() && tb == field->Placeholder()) ||
                      (tb == field->TextComponent() && ta == field->Placeholder()));
}

// The layout rules of an open screen at one size; every broken one is reported with its widgets.
//  - a widget that draws lies on the canvas: nothing is cut off by the screen's edge;
//  - a widget lies inside its parent widget: a label in its button, a row in its list;
//  - siblings that show something do not overlap, but for a plate under what it backs: an earlier
//    sibling that shows images only (drawn first, so underneath) may hold a later one whole (a
//    screen's background, a row's backing, a badge under its number); and an input field's text
//    and placeholder share their place.
std::vector<std::string> LayoutFaults(const engine::GameObject& screen, const ScreenSize& size) {
  std::vector<std::string> faults;
  const auto* root = screen.GetComponentInParent<engine::UiRoot>();
  if (!root) return {"the screen is not under a layer root"};
  const glm::vec2 canvas = root->CanvasSize(size.width, size.height);
  const engine::UiRect canvasRect{{0, 0}, canvas};
  auto rectOf = [&](const engine::GameObject& o) {
    return o.GetComponent<engine::RectWidget>()->Placement(size.width, size.height).Bounds();
  };
  auto walk = [&](auto&& self, const engine::GameObject& parent) -> void {
    std::vector<Placed> shown;
    for (const auto& child : parent.Children()) {
      if (!DrawsInTree(*child)) continue;
      const engine::UiRect rect = rectOf(*child);
      if (Draws(*child) && !Inside(rect, canvasRect)) faults.push_back(PathOf(*child) + " leaves the screen");
      if (!Inside(rect, rectOf(parent))) faults.push_back(PathOf(*child) + " leaves " + PathOf(parent));
      for (const Placed& earlier : shown) {
        if (!Overlap(earlier.rect, rect) || Alternates(*earlier.object, *child)) continue;
        const bool plate = ImagesOnly(*earlier.object) && Inside(rect, earlier.rect);
        if (!plate) faults.push_back(PathOf(*child) + " overlaps " + PathOf(*earlier.object));
      }
      shown.push_back({child.get(), rect});
      self(self, *child);
    }
  };
  walk(walk, screen);
  return faults;
}

// Every text as it is drawn (shrunk or cut short where it asks to be) is no wider than its
// widget: a name on a plate ends on the plate.
std::vector<std::string> TextFaults(const engine::GameObject& screen, const ScreenSize& size, engine::GlyphAtlasSet& glyphs) {
  std::vector<std::string> faults;
  const auto* root = screen.GetComponentInParent<engine::UiRoot>();
  if (!root) return {"the screen is not under a layer root"};
  const float scale = root->ScaleFactor(size.width, size.height);
  engine::GlyphAtlas::Layout layout;
  std::string cut;
  screen.ForEachInTree(
      [&](engine::GameObject& object) {
        const auto* text = object.GetComponent<engine::Text>();
        const auto* widget = object.GetComponent<engine::RectWidget>();
        if (!text || !widget || !text->IsEnabled() || text->GetText().empty() || !object.ActiveInHierarchy()) return;
        const float width = widget->Placement(size.width, size.height).rect.size.x;
        engine::GlyphAtlas& atlas = glyphs.ForSize(engine::UiDrawer::TextPixels(*text, scale));
        const float perPixel = engine::UiDrawer::LayOutText(*text, atlas, width, false, layout, cut);
        const float drawn = layout.size.x * perPixel;
        if (drawn > width + kSlack)
          faults.push_back(PathOf(object) + " draws \"" + text->GetText() + "\" " + std::to_string(drawn) +
                           " wide in a widget of " + std::to_string(width));
      },
      false);
  return faults;
}

// The widest names a race may show: the player's at the name field's sixteen characters, the
// computer riders' at the thirteen of the longest in the shipped names table.
const std::string kLongestPlayerName(16, 'W');
std::vector<std::string> LongestNames() {
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) names.push_back(std::string(12, 'W') + static_cast<char>('A' + i));
  return names;
}

// Every screen of the shipped game, opened in the real boot scene over the real race, checked
// at each size in the state a player sees it, with the widest names there are.
class ScreenLayoutTest : public FrameworkTest {
 protected:
  void SetUp() override {
    WriteNamesTable(LongestNames());
    engine::PlayerPrefs::SetString(PlayerDataModule::kPlayerNameKey, kLongestPlayerName);
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Boot"), nullptr);
    for (int i = 0; i < 600 && !FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule); ++i) RunFrame();
    ASSERT_TRUE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LoginViewModule));
  }

  void ExpectLayoutHolds(const engine::GameObject* screen, const std::string& what) {
    ASSERT_NE(screen, nullptr) << what;
    ASSERT_TRUE(screen->ActiveInHierarchy()) << what << " is not showing";
    for (const ScreenSize& size : kSizes) {
      std::vector<std::string> faults = LayoutFaults(*screen, size);
      for (std::string& fault : TextFaults(*screen, size, m_glyphs)) faults.push_back(std::move(fault));
      std::string list;
      for (const auto& fault : faults) list += "\n  " + fault;
      EXPECT_TRUE(faults.empty()) << what << " at " << size.name << ":" << list;
    }
  }
  static UIPool* Pool() { return GameApp::UI()->Pool(); }
  // The screen shows one of the widest names, so its texts are checked at their widest.
  static void ExpectShowsALongestName(const engine::GameObject* screen, const std::string& what) {
    bool found = false;
    screen->ForEachInTree(
        [&](engine::GameObject& object) {
          if (const auto* text = object.GetComponent<engine::Text>())
            found = found || text->GetText().starts_with(kLongestPlayerName);
        },
        false);
    EXPECT_TRUE(found) << what;
  }

  engine::GlyphAtlasSet m_glyphs;  // the game's font, measured as the drawer measures it
};

TEST_F(ScreenLayoutTest, EveryScreenStaysOnScreenWithoutOverlapsAtEachPortraitAspect) {
  ExpectLayoutHolds(Pool()->m_loginUI.Get(), "login");

  FrameworkExpand::CloseView(GameApp::UI(), ViewName::LoginViewModule);
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::MatchViewModule, {}, UILayers::First);
  RunFrame();
  ExpectLayoutHolds(Pool()->m_matchUI.Get(), "match");
  ExpectShowsALongestName(Pool()->m_matchUI.Get(), "match");

  for (int i = 0; i < 600 && !FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LevelViewModule); ++i) RunFrame();
  ExpectLayoutHolds(Pool()->m_levelUI.Get(), "race HUD, counting down");
  GameController* race = GameController::TheController();
  ASSERT_NE(race, nullptr);
  for (int i = 0; i < 600 && race->GetState() != GameState::Run; ++i) RunFrame();
  RunFrames(5);
  // The fourth row shows the player below the podium; it must fit as well.
  if (engine::GameObject* fourth = Pool()->m_levelUI->Find("grid/3")) fourth->SetActive(true);
  ExpectLayoutHolds(Pool()->m_levelUI.Get(), "race HUD, racing");
  ExpectShowsALongestName(Pool()->m_levelUI.Get(), "race HUD, racing");

  race->OnWin(WinType::Default);
  for (int i = 0; i < 600 && !FrameworkExpand::IsOpened(GameApp::UI(), ViewName::WinViewModule); ++i) RunFrame();
  RunFrames(120);  // the rows slide into place
  ExpectLayoutHolds(Pool()->m_winUI.Get(), "win");
  ExpectShowsALongestName(Pool()->m_winUI.Get(), "win");

  FrameworkExpand::CloseView(GameApp::UI(), ViewName::WinViewModule);
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::FailViewModule, {}, UILayers::First);
  RunFrame();
  ExpectLayoutHolds(Pool()->m_failUI.Get(), "fail");

  // Closed over the screen, as it stands before it opens; its halves then slide off the screen.
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoadingViewModule, LoadingType::Opened, UILayers::Second);
  ExpectLayoutHolds(Pool()->m_loadingUI.Get(), "loading curtain, closed");
}

}  // namespace
