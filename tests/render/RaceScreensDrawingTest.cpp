#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "race/GameController.h"
#include "riders/BaseCharacter.h"
#include "screens/RaceField.h"
#include "tests/render/BootSceneWindow.h"

namespace {

using engine::GameObject;

Rgba ToRgba(const engine::Color& c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {channel(c.r), channel(c.g), channel(c.b), 255};
}

// Within `tolerance` per channel of `colour`: the full-coverage pixels of a glyph or an image.
std::function<bool(const Rgba&)> Near(const Rgba& colour, int tolerance = 6) {
  return [=](const Rgba& p) {
    return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
  };
}

const Rgba kWhite{255, 255, 255, 255};

int Distance2(const Rgba& a, const Rgba& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}
// Pixels more than two thirds of the way from `under` to `colour`: a glyph drawn in `colour` on
// `under`, its smoothed edges included, where a small glyph has few pixels of the exact colour.
std::function<bool(const Rgba&)> Toward(const Rgba& colour, const Rgba& under) {
  return [=](const Rgba& p) { return 4 * Distance2(p, colour) < Distance2(p, under); };
}

// Relative luminance of a screen colour, as contrast ratios are measured.
double Luminance(const Rgba& c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
// Pixels darker than `under` by a contrast ratio of at least `ratio`.
std::function<bool(const Rgba&)> DarkerThan(const Rgba& under, double ratio) {
  return [=](const Rgba& p) { return (Luminance(under) + 0.05) >= ratio * (Luminance(p) + 0.05); };
}

// The pixels of a rectangle for which `match` holds, and the rectangle's own pixel count.
struct Share {
  int matching = 0;
  int area = 0;
  double Fraction() const { return area > 0 ? static_cast<double>(matching) / area : 0.0; }
};
Share Count(const engine::Texture& image, const engine::UiRect& rect, const std::function<bool(const Rgba&)>& match) {
  Share share;
  const int x0 = std::max(0, static_cast<int>(std::ceil(rect.min.x))), y0 = std::max(0, static_cast<int>(std::ceil(rect.min.y)));
  const int x1 = std::min(image.Width(), static_cast<int>(rect.Max().x)), y1 = std::min(image.Height(), static_cast<int>(rect.Max().y));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      ++share.area;
      if (match(PixelAt(image, x, y))) ++share.matching;
    }
  return share;
}
// The most common colour in a rectangle: the plate or row under a text.
Rgba Dominant(const engine::Texture& image, const engine::UiRect& rect) {
  std::map<std::uint32_t, int> counts;
  for (int y = std::max(0, static_cast<int>(rect.min.y)); y < std::min(image.Height(), static_cast<int>(rect.Max().y)); ++y)
    for (int x = std::max(0, static_cast<int>(rect.min.x)); x < std::min(image.Width(), static_cast<int>(rect.Max().x)); ++x)
      ++counts[image.PixelRgba(x, image.Height() - 1 - y)];
  std::uint32_t best = 0;
  int most = -1;
  for (const auto& [pixel, count] : counts)
    if (count > most) std::tie(best, most) = std::tie(pixel, count);
  return {static_cast<int>(best >> 24), static_cast<int>((best >> 16) & 255), static_cast<int>((best >> 8) & 255), 255};
}
// Whether the whole rectangle lies on the screen: a plate cut off by the screen's edge is a layout fault.
bool OnScreen(const engine::UiRect& rect, int width, int height) {
  return rect.min.x >= 0.0f && rect.min.y >= 0.0f && rect.Max().x <= static_cast<float>(width) &&
         rect.Max().y <= static_cast<float>(height);
}

// Which pixels of the rectangle match, row by row: two digits drawn differ in it.
std::vector<bool> Mask(const engine::Texture& image, const engine::UiRect& rect, const std::function<bool(const Rgba&)>& match) {
  std::vector<bool> mask;
  for (int y = std::max(0, static_cast<int>(rect.min.y)); y < std::min(image.Height(), static_cast<int>(rect.Max().y)); ++y)
    for (int x = std::max(0, static_cast<int>(rect.min.x)); x < std::min(image.Width(), static_cast<int>(rect.Max().x)); ++x)
      mask.push_back(match(PixelAt(image, x, y)));
  return mask;
}

Rgba SkinOf(const BaseCharacter& rider) { return ToRgba(RaceField::UiColor(rider)); }

// The race screens drawn in a real window over the shipped race scene, reached by tapping
// through the login screen; each picture checked where a fault would show.
class RaceScreensDrawingTest : public BootSceneWindow {
 protected:
  RaceScreensDrawingTest() : BootSceneWindow(360, 640) {}

  static bool Opened(ViewName screen) { return FrameworkExpand::IsOpened(GameApp::UI(), screen); }
  static GameState State() {
    const GameController* controller = GameController::TheController();
    return controller ? controller->GetState() : GameState::Idle;
  }
  void RunUntil(const std::function<bool()>& done, const char* what, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) RunFrames(1);
    ASSERT_TRUE(done()) << what;
  }
  // Login, tapped through the mouse where its button is drawn: the match screen opens.
  void TapToPlay() {
    RunUntilLogin();
    Click(RectOf(*FindObject("LoginUI")->Find("TapToPlay")).Center());
    ASSERT_TRUE(Opened(ViewName::MatchViewModule));
  }
  void StartRace() {
    TapToPlay();
    RunUntil([] { return State() == GameState::Run; }, "the countdown started the race");
  }
  static std::vector<GameObject*> Children(GameObject* parent) {
    std::vector<GameObject*> children;
    for (const auto& child : parent->Children()) children.push_back(child.get());
    return children;
  }
};

// The player's plate in the player's colour with a white name; every opponent's name in its own
// skin's colour on a plate that is not.
TEST_F(RaceScreensDrawingTest, TheMatchScreenShowsThePlatesInTheSkinsColours) {
  TapToPlay();
  RunFrames(110);  // the last name pops 1.3125 s in, for 0.3 s
  ASSERT_TRUE(Opened(ViewName::MatchViewModule));
  const engine::Texture picture = DrawFrame();
  const std::vector<BaseCharacter*> riders = RaceField::AllCharacters();
  const std::vector<GameObject*> plates = Children(FindObject("MatchUI")->Find("grid"));
  ASSERT_GE(riders.size(), 3u);
  for (std::size_t i = 0; i < std::min(riders.size(), plates.size()); ++i) {
    SCOPED_TRACE("plate " + std::to_string(i) + ", " + riders[i]->m_data.m_name);
    const Rgba skin = SkinOf(*riders[i]);
    const engine::UiRect plate = RectOf(*plates[i]);
    EXPECT_TRUE(OnScreen(plate, Width(), Height()));
    const Share background = Count(picture, plate, Near(skin, 3));
    const engine::UiRect name = RectOf(*plates[i]->FindChild("Text"));
    const Rgba under = Dominant(picture, plate);
    if (riders[i] == RaceField::Player()) {
      EXPECT_GT(background.Fraction(), 0.4);
      EXPECT_GT(Count(picture, name, Toward(kWhite, under)).matching, 20);
    } else {
      EXPECT_LT(background.Fraction(), 0.1) << "an opponent's plate is grey";
      EXPECT_GT(Count(picture, name, Toward(skin, under)).matching, 20) << "the name in the skin's colour";
      // Skin colours sit too near the grey to read on their own (a blue one all but vanishes):
      // a dark edge round the letters sets every name off.
      EXPECT_GT(Count(picture, name, DarkerThan(under, 3.0)).matching, 20) << "the name set off from its plate";
    }
  }
}

// The countdown's digit is drawn, changes as the seconds pass and is gone once the race runs.
TEST_F(RaceScreensDrawingTest, TheHudDrawsTheCountdownDigit) {
  TapToPlay();
  RunUntil([] { return Opened(ViewName::LevelViewModule); }, "the match screen opened the HUD");
  GameObject* time = FindObject("LevelUI")->Find("GameStartButton/Time");
  const engine::UiRect rect = RectOf(*time);
  const auto digit = Near(ToRgba(time->GetComponent<engine::Text>()->GetColor()));
  const engine::Texture three = DrawFrame();
  ASSERT_EQ(time->GetComponent<engine::Text>()->GetText(), "3");
  RunFrames(60);
  const engine::Texture two = DrawFrame();
  ASSERT_EQ(time->GetComponent<engine::Text>()->GetText(), "2");
  const Share threeDrawn = Count(three, rect, digit), twoDrawn = Count(two, rect, digit);
  EXPECT_GT(threeDrawn.matching, 300);
  EXPECT_GT(twoDrawn.matching, 300);
  const std::vector<bool> threeMask = Mask(three, rect, digit), twoMask = Mask(two, rect, digit);
  int differing = 0;
  for (std::size_t i = 0; i < threeMask.size(); ++i) differing += threeMask[i] != twoMask[i];
  EXPECT_GT(differing, threeDrawn.matching / 5) << "a 2 is drawn, not the 3 again";

  RunUntil([] { return State() == GameState::Run; }, "the countdown started the race");
  EXPECT_LT(Count(DrawFrame(), rect, digit).matching, threeDrawn.matching / 20) << "the digit is gone";
}

// Racing, the board shows the three leaders on their skins' colours with the place digits drawn,
// and the player's own row with its place exactly when the player is not among them.
TEST_F(RaceScreensDrawingTest, TheHudBoardDrawsTheLeadersAndThePlaces) {
  StartRace();
  RunFrames(30);
  // A frame whose ranking held through it (the board lags the ranking by a frame).
  std::vector<BaseCharacter*> leaders;
  engine::Texture picture;
  for (int attempt = 0; attempt < 120; ++attempt) {
    RunFrames(1);
    leaders = RaceField::AllCharactersByRanking();
    picture = DrawFrame();
    if (RaceField::AllCharactersByRanking() == leaders) break;
  }
  ASSERT_GE(leaders.size(), 4u);
  const std::vector<GameObject*> rows = Children(FindObject("LevelUI")->Find("grid"));
  ASSERT_GE(rows.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("row " + std::to_string(i) + ", " + leaders[i]->m_data.m_name);
    const Rgba skin = SkinOf(*leaders[i]);
    EXPECT_GT(Count(picture, RectOf(*rows[i]->Find("background")), Near(skin, 3)).Fraction(), 0.3);
    EXPECT_GT(Count(picture, RectOf(*rows[i]->Find("Number")), Toward(kWhite, skin)).matching, 10) << "its place digit";
  }
  const BaseCharacter* player = RaceField::Player();
  ASSERT_NE(player, nullptr);
  const Share own = Count(picture, RectOf(*rows[3]->Find("background")), Near(SkinOf(*player), 3));
  if (player->GetRanking() >= 4) {
    EXPECT_GT(own.Fraction(), 0.3);
    EXPECT_GT(Count(picture, RectOf(*rows[3]->Find("Number")), Toward(kWhite, SkinOf(*player))).matching, 10)
        << "the player's place";
  } else {
    EXPECT_LT(own.Fraction(), 0.05) << "no fourth row while the player is among the leaders";
  }
}

// After the finish the win screen lists every rider: its title drawn, the player's plate in the
// player's colour, the others' names and place digits in their skins' colours, every plate on the screen.
TEST_F(RaceScreensDrawingTest, TheWinScreenDrawsItsPlatesInTheSkinsColours) {
  StartRace();
  RunFrames(30);
  GameController::TheController()->OnWin(WinType::Default);
  RunUntil([] { return Opened(ViewName::WinViewModule); }, "the win screen opened 2 s after the finish");
  RunFrames(60);  // the last plate slides in 0.42 s after the opening, for 0.35 s
  const engine::Texture picture = DrawFrame();
  GameObject* win = FindObject("WinUI");
  GameObject* title = win->Find("Title");
  EXPECT_GT(Count(picture, RectOf(*title), Near(ToRgba(title->GetComponent<engine::Text>()->GetColor()))).matching, 100);

  // The riders by the names on the plates (the order itself is the screen tests' business; the
  // roster ranks on after a finish reported from here).
  const std::vector<BaseCharacter*> riders = RaceField::AllCharacters();
  const std::vector<GameObject*> plates = Children(win->Find("grid"));
  ASSERT_GE(plates.size(), riders.size());
  for (std::size_t i = 0; i < riders.size(); ++i) {
    const std::string shown = plates[i]->FindChild("Text")->GetComponent<engine::Text>()->GetText();
    auto rider = std::find_if(riders.begin(), riders.end(), [&](const BaseCharacter* r) { return r->m_data.m_name == shown; });
    ASSERT_NE(rider, riders.end()) << "plate " << i << " names no rider: " << shown;
    SCOPED_TRACE("plate " + std::to_string(i) + ", " + shown);
    const Rgba skin = SkinOf(**rider);
    const engine::UiRect plate = RectOf(*plates[i]);
    EXPECT_TRUE(OnScreen(plate, Width(), Height()));
    const Share background = Count(picture, plate, Near(skin, 3));
    const engine::UiRect name = RectOf(*plates[i]->FindChild("Text"));
    const engine::UiRect place = RectOf(*plates[i]->FindChild("Number"));
    const Rgba under = Dominant(picture, plate);
    const Rgba text = *rider == RaceField::Player() ? kWhite : skin;
    if (*rider == RaceField::Player()) EXPECT_GT(background.Fraction(), 0.4);
    else EXPECT_LT(background.Fraction(), 0.1) << "another rider's plate is grey";
    EXPECT_GT(Count(picture, name, Toward(text, under)).matching, 20) << "the name";
    EXPECT_GT(Count(picture, place, Toward(text, under)).matching, 10) << "the place digit in the name's colour";
  }
}

}  // namespace
