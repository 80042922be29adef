/*
 * Runs the race HUD from its opening through the three-second countdown to the ranking board, and
 * reads the outcome from the widget tree and from the messages sent. A test makes a field of
 * riders, opens the view and then feeds it ticks; the countdown and the board move on only in
 * those ticks. The start message is counted by the fixture, which listens from set-up on. Ranking
 * changes made later reach the board with the next tick.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/FrameworkExpand.h"
#include "framework/LocalMessageName.h"
#include "race/RaceCue.h"
#include "screens/LevelViewModule.h"
#include "tests/screens/RaceFieldFixture.h"

namespace {

class LevelViewModuleTest : public RaceFieldFixture {
 protected:
  void SetUp() override {
    RaceFieldFixture::SetUp();
    GameApp::Event()->RegisterEvent(static_cast<int>(LocalMessageName::CC_CLICKGAMESTART_BUTTON),
                                    HandleEvent::Bind<&LevelViewModuleTest::OnStart>(this));
    root = GameApp::UI()->Pool()->m_levelUI.Get();
    // A fatal failure in SetUp makes the framework skip the test body, so the helpers below can
    // use root unchecked.
    ASSERT_NE(root, nullptr);
  }
  void OnStart(int, const std::any&) {
    ++starts;
    // Sampled while the message is being delivered, because the order of message and grid cannot
    // be told once the tick is over.
    gridShownAtStart = root->Find("grid")->ActiveSelf();
  }
  void Open() { FrameworkExpand::OpenView(GameApp::UI(), ViewName::LevelViewModule, {}, UILayers::First); }
  // One tick of the open screens; game time runs at a tenth of real time, which the HUD ignores.
  void Tick(float unscaledSeconds) { GameApp::UI()->OnUpdate(unscaledSeconds * 0.1f, unscaledSeconds); }
  // The path must name an existing object; the result of Find is used directly.
  engine::Text* TextAt(const std::string& path) const { return root->Find(path)->GetComponent<engine::Text>(); }
  bool Shown(const std::string& path) const { return root->Find(path)->ActiveSelf(); }

  // A copy of what one board row displays, so it stays as read when later ticks change the
  // widgets.
  struct Row {
    bool shown;
    std::string name;
    bool marker;
    std::string number;
    engine::Color color;
    engine::Color markerColor;
  };
  // Reads hidden rows too, which lets a test ask whether a row is shown.
  Row RowAt(int i) const {
    const std::string path = "grid/" + std::to_string(i);
    return {Shown(path), TextAt(path + "/Text")->GetText(), Shown(path + "/Point"), TextAt(path + "/Number")->GetText(),
            root->Find(path + "/background")->GetComponent<engine::Image>()->GetColor(),
            root->Find(path + "/Point/PointBackground")->GetComponent<engine::Image>()->GetColor()};
  }
  void ExpectRow(int i, const BaseCharacter& rider, bool marker, const std::string& number) const {
    SCOPED_TRACE("row " + std::to_string(i));
    const Row row = RowAt(i);
    EXPECT_TRUE(row.shown);
    EXPECT_EQ(row.name, rider.m_data.m_name);
    EXPECT_EQ(row.marker, marker);
    EXPECT_EQ(row.number, number);
    EXPECT_EQ(row.color, SkinColor(rider));
    // The marker's colour has to match even on rows where the marker itself is hidden.
    EXPECT_EQ(row.markerColor, SkinColor(rider));
  }

  engine::GameObject* root = nullptr;
  int starts = 0;
  bool gridShownAtStart = false;
};

TEST_F(LevelViewModuleTest, EveryNumberOfTheCountdownTicksOnceAndTheStartSaysGo) {
  std::vector<std::pair<float, RaceCue>> cues;  // (seconds since open, cue)
  // Set before each tick and captured by reference, so a cue is stamped with the time at which its
  // tick ends.
  float now = 0.0f;
  const auto record = [&](int, const std::any& payload) { cues.emplace_back(now, std::any_cast<RaceCue>(payload)); };
  // Bind takes a member function and an object, so the lambda is wrapped in a type that has one.
  struct Recorder {
    std::function<void(int, const std::any&)> call;
    void On(int type, const std::any& payload) { call(type, payload); }
  } recorder{record};
  // Registered before the view opens, since the first cue goes out during the opening.
  GameApp::Event()->RegisterEvent(static_cast<int>(LocalMessageName::CC_RACE_CUE), HandleEvent::Bind<&Recorder::On>(&recorder));
  MakeField(6);
  Open();
  // Four seconds in all, one more than the countdown, so a repeated start cue would be caught. The
  // "1" comes at 1.75 s and not at 1.5 s, where the 1.5 s left still round to 2.
  for (int frame = 1; frame <= 16; ++frame) {
    now = 0.25f * static_cast<float>(frame);
    Tick(0.25f);
  }
  // "3" at the open, "2" and "1" when they appear, no tick for the "0" of the last half second.
  const std::vector<std::pair<float, RaceCue>> expected = {
      {0.0f, RaceCue::CountdownTick}, {0.5f, RaceCue::CountdownTick}, {1.75f, RaceCue::CountdownTick},
      {3.0f, RaceCue::CountdownGo}};
  EXPECT_EQ(cues, expected);
  EXPECT_EQ(starts, 1);
  // The recorder is a local, so its handler must be gone before the test returns.
  GameApp::Event()->UnRegisterEvent(static_cast<int>(LocalMessageName::CC_RACE_CUE), HandleEvent::Bind<&Recorder::On>(&recorder));
}

TEST_F(LevelViewModuleTest, CountdownRoundsHalvesToEvenAndStartsOnce) {
  MakeField(6);
  Open();
  EXPECT_EQ(TextAt("GameStartButton/Time")->GetText(), "3");
  EXPECT_TRUE(Shown("GameStartButton"));
  EXPECT_FALSE(Shown("grid"));
  EXPECT_FALSE(Shown("ranking"));
  EXPECT_FALSE(Shown("velocity"));
  std::vector<std::string> texts;
  // Eleven frames end at 2.75 s, one short of the start. A quarter second is exact in binary, so
  // the halves are hit precisely and the rounding rule is really put to the test.
  for (int frame = 1; frame <= 11; ++frame) {
    Tick(0.25f);
    texts.push_back(TextAt("GameStartButton/Time")->GetText());
  }
  // 2.5, 1.5 and 0.5 s left read 2, 2 and 0: halves go to the even digit.
  EXPECT_EQ(texts, (std::vector<std::string>{"3", "2", "2", "2", "2", "2", "1", "1", "1", "0", "0"}));
  // The "0" stands for the last half second without starting the race.
  EXPECT_EQ(starts, 0);
  EXPECT_TRUE(Shown("GameStartButton/Time"));
  Tick(0.25f);  // 3.0 s
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(gridShownAtStart);  // the grid shows after the message went out
  EXPECT_FALSE(Shown("GameStartButton"));
  EXPECT_FALSE(Shown("GameStartButton/Time"));
  EXPECT_TRUE(Shown("grid"));
  for (int frame = 0; frame < 20; ++frame) Tick(0.25f);
  EXPECT_EQ(starts, 1);
}

TEST_F(LevelViewModuleTest, OneLongFrameStartsOnceAndFillsTheBoard) {
  MakeField(6);
  Open();
  // One tick longer than the countdown must send a single start and also fill the board, without
  // waiting for another tick.
  Tick(5.0f);
  EXPECT_EQ(starts, 1);
  ExpectRow(0, *riders[0], true, "1");
  Tick(5.0f);
  EXPECT_EQ(starts, 1);
}

TEST_F(LevelViewModuleTest, ReopeningStartsAFreshCountdown) {
  MakeField(6);
  Open();
  Tick(3.0f);
  ASSERT_EQ(starts, 1);
  FrameworkExpand::CloseView(GameApp::UI(), ViewName::LevelViewModule);
  Open();
  EXPECT_EQ(TextAt("GameStartButton/Time")->GetText(), "3");
  EXPECT_FALSE(Shown("grid"));
  // Stops just short of three seconds to show that the second countdown runs its whole length and
  // takes over no time from the first. The count of starts carries on from 1.
  Tick(2.9f);
  EXPECT_EQ(starts, 1);
  Tick(0.1f);
  EXPECT_EQ(starts, 2);
}

TEST_F(LevelViewModuleTest, BoardWithThePlayerLeading) {
  MakeField(6);
  Open();
  Tick(3.0f);
  ExpectRow(0, *riders[0], true, "1");
  ExpectRow(1, *riders[1], false, "2");
  ExpectRow(2, *riders[2], false, "3");
  // The fourth row is for a player outside the top three, so it stays hidden here.
  EXPECT_FALSE(RowAt(3).shown);
}

TEST_F(LevelViewModuleTest, BoardWithThePlayerSixthOfSix) {
  MakeField(6);
  Rank({riders[3], riders[1], riders[5], riders[2], riders[4], riders[0]});
  Open();
  Tick(3.0f);
  ExpectRow(0, *riders[3], false, "1");
  ExpectRow(1, *riders[1], false, "2");
  ExpectRow(2, *riders[5], false, "3");
  // The fourth row carries the player's real place, 6, and not the row's own position.
  ExpectRow(3, *riders[0], true, "6");
}

TEST_F(LevelViewModuleTest, BoardFollowsTheRankingAtTheNextTick) {
  MakeField(6);
  Open();
  Tick(3.0f);
  Rank({riders[1], riders[2], riders[0], riders[3], riders[4], riders[5]});
  // Until the HUD's next tick the board shows the ranking it last read.
  EXPECT_EQ(RowAt(0).name, "Player");
  Tick(1.0f / 60.0f);
  ExpectRow(0, *riders[1], false, "1");
  ExpectRow(2, *riders[0], true, "3");
  EXPECT_FALSE(RowAt(3).shown);
  // The player drops from third to fourth, which is the step that brings the fourth row into use.
  Rank({riders[1], riders[2], riders[3], riders[0], riders[4], riders[5]});
  Tick(1.0f / 60.0f);
  ExpectRow(2, *riders[3], false, "3");
  ExpectRow(3, *riders[0], true, "4");
}

// With two riders there is nothing to put in the third row, and the board must not read past the
// end of the ranking.
TEST_F(LevelViewModuleTest, AFieldOfFewerThanThreeLeavesTheMissingRowsHidden) {
  MakeField(2);
  Open();
  Tick(3.0f);
  ExpectRow(0, *riders[0], true, "1");
  ExpectRow(1, *riders[1], false, "2");
  EXPECT_FALSE(RowAt(2).shown);
}

}  // namespace
