#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/app/FrameRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TweenScale.h"
#include "framework/FrameworkExpand.h"
#include "framework/LocalMessageName.h"
#include "screens/MatchViewModule.h"
#include "tests/screens/RaceFieldFixture.h"

namespace {

class MatchViewModuleTest : public RaceFieldFixture {
 protected:
  void SetUp() override {
    RaceFieldFixture::SetUp();
    root = GameApp::UI()->Pool()->m_matchUI.Get();
    ASSERT_NE(root, nullptr);
    grid = root->Find("grid");
    ASSERT_NE(grid, nullptr);
  }
  void Open() { FrameworkExpand::OpenView(GameApp::UI(), ViewName::MatchViewModule, {}, UILayers::First); }
  void Tick(float unscaledSeconds, float timeScale = 1.0f) {
    GameApp::UI()->OnUpdate(unscaledSeconds * timeScale, unscaledSeconds);
  }
  engine::GameObject* Plate(std::size_t i) const { return grid->Children().at(i).get(); }
  engine::Text* Name(std::size_t i) const { return Plate(i)->FindChild("Text")->GetComponent<engine::Text>(); }
  engine::TweenScale* Pop(std::size_t i) const { return Plate(i)->FindChild("Text")->GetComponent<engine::TweenScale>(); }
  // Leaves only the first `count` plates under the grid.
  void KeepPlates(std::size_t count) {
    while (grid->Children().size() > count) engine::GameObject::DestroyImmediate(grid->Children().back().get());
  }

  engine::GameObject* root = nullptr;
  engine::GameObject* grid = nullptr;
};

TEST_F(MatchViewModuleTest, TheTemplateHasEightPlatesWithImageTextTweenAndPoint) {
  ASSERT_GE(grid->Children().size(), 8u);
  for (const auto& plate : grid->Children()) {
    SCOPED_TRACE(plate->GetName());
    EXPECT_NE(plate->GetComponent<engine::Image>(), nullptr);
    ASSERT_NE(plate->FindChild("Text"), nullptr);
    EXPECT_NE(plate->FindChild("Text")->GetComponent<engine::Text>(), nullptr);
    EXPECT_NE(plate->FindChild("Text")->GetComponent<engine::TweenScale>(), nullptr);
    EXPECT_NE(plate->FindChild("Point"), nullptr);
  }
}

TEST_F(MatchViewModuleTest, SixRidersOnEightPlates) {
  MakeField(6);
  Open();
  EXPECT_EQ(createdFields, 1);
  // The player: white name on its own skin colour, marker on, standing at full size.
  EXPECT_TRUE(Plate(0)->ActiveSelf());
  EXPECT_EQ(Name(0)->GetText(), "Player");
  EXPECT_EQ(Name(0)->GetColor(), (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(Plate(0)->GetComponent<engine::Image>()->GetColor(), SkinColor(*riders[0]));
  EXPECT_TRUE(Plate(0)->FindChild("Point")->ActiveSelf());
  EXPECT_FALSE(Pop(0)->IsEnabled());
  EXPECT_FLOAT_EQ(Pop(0)->TweenFactor(), 1.0f);
  EXPECT_EQ(Plate(0)->FindChild("Text")->GetTransform().LocalScale(), glm::vec3(1.0f));
  // The opponents: their names in their skin colours on grey, no marker, popping after r * 0.1875 s.
  for (std::size_t i = 1; i < 6; ++i) {
    SCOPED_TRACE("plate " + std::to_string(i));
    EXPECT_TRUE(Plate(i)->ActiveSelf());
    EXPECT_EQ(Name(i)->GetText(), riders[i]->m_data.m_name);
    EXPECT_EQ(Name(i)->GetColor(), SkinColor(*riders[i]));
    EXPECT_EQ(Plate(i)->GetComponent<engine::Image>()->GetColor(), (engine::Color{0.62f, 0.62f, 0.62f, 0.8f}));
    EXPECT_FALSE(Plate(i)->FindChild("Point")->ActiveSelf());
    EXPECT_TRUE(Pop(i)->IsEnabled());
    EXPECT_FLOAT_EQ(Pop(i)->TweenFactor(), 0.0f);
    const float steps = Pop(i)->Delay() / 0.1875f;
    EXPECT_GE(steps, 0.0f);
    EXPECT_LE(steps, 7.0f);
    EXPECT_FLOAT_EQ(steps, std::round(steps));
  }
  EXPECT_FALSE(Plate(6)->ActiveSelf());
  EXPECT_FALSE(Plate(7)->ActiveSelf());
}

TEST_F(MatchViewModuleTest, PopDelaysAreDrawnAcrossTheEightSteps) {
  MakeField(6);
  std::set<float> delays;
  for (int opening = 0; opening < 40; ++opening) {
    Open();
    for (std::size_t i = 1; i < 6; ++i) delays.insert(Pop(i)->Delay());
  }
  // 200 draws from eight steps: every step turns up, nothing else does.
  std::set<float> steps;
  for (int r = 0; r < 8; ++r) steps.insert(static_cast<float>(r) * 0.125f * 1.5f);
  EXPECT_EQ(delays, steps);
  EXPECT_EQ(createdFields, 40);
}

TEST_F(MatchViewModuleTest, FewerPlatesThanRidersListsTheFirstRiders) {
  KeepPlates(4);
  MakeField(6);
  Open();
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Name(i)->GetText(), riders[i]->m_data.m_name);
}

TEST_F(MatchViewModuleTest, AfterTwoUnscaledSecondsTheHudOpensOnceAndTheScreenCloses) {
  MakeField(6);
  Open();
  for (int frame = 0; frame < 19; ++frame) Tick(0.1f, 0.25f);  // game time slowed: the screen is not
  EXPECT_TRUE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::MatchViewModule));
  EXPECT_FALSE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LevelViewModule));
  Tick(0.1f, 0.25f);
  EXPECT_FALSE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::MatchViewModule));
  EXPECT_TRUE(FrameworkExpand::IsOpened(GameApp::UI(), ViewName::LevelViewModule));
  // The HUD comes later in the tick order, so its countdown ran 0.1 s in that same walk: 2.9 s more
  // end it.
  int starts = 0;
  struct Counter {
    int* starts;
    void OnStart(int, const std::any&) { ++*starts; }
  } counter{&starts};
  const auto handler = HandleEvent::Bind<&Counter::OnStart>(&counter);
  const int start = static_cast<int>(LocalMessageName::CC_CLICKGAMESTART_BUTTON);
  GameApp::Event()->RegisterEvent(start, handler);
  Tick(2.9f);
  EXPECT_EQ(starts, 1);
  GameApp::Event()->UnRegisterEvent(start, handler);
}

// What the screen asks the drawing to get ready; the glyphs themselves are the atlas's to make.
class PreparedText final : public engine::FrameRenderer {
 public:
  void Render(engine::World&, float) override {}
  void PrepareText(std::string_view utf8) override { texts.emplace_back(utf8); }
  std::vector<std::string> texts;
};

// Every rider's name is made ready as the plates open, before the race can first show it.
TEST_F(MatchViewModuleTest, OpeningPreparesTheGlyphsOfEveryRidersName) {
  MakeField(6);
  riders[3]->m_data.m_name = "Δημήτρης";
  PreparedText drawing;
  engine::Engine::Current().SetRenderer(&drawing);
  Open();
  engine::Engine::Current().SetRenderer(nullptr);
  const std::set<std::string> prepared(drawing.texts.begin(), drawing.texts.end());
  EXPECT_EQ(prepared, (std::set<std::string>{"Player", "Npc1", "Npc2", "Δημήτρης", "Npc4", "Npc5"}));
}

}  // namespace
