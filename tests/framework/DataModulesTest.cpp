/*
 * Checks how player and opponent names are drawn from the names table, and how the data manager
 * registers, looks up and drops modules. The player tests write a table, start the services and
 * then go through Player(), reading results back from the preferences and the recorded log. Rows 0
 * to 9 of the table supply the player's default name, and later rows supply opponents. The table
 * must be written before LoadServices in these tests. The manager tests need no engine: they work
 * on a bare DataModuleManager, with a recording module or a real one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/log/LogRecorder.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/DataModuleManager.h"
#include "framework/FrameworkExpand.h"
#include "framework/LevelDataModule.h"
#include "framework/PlayerDataModule.h"
#include "tests/framework/FrameworkTest.h"

namespace {

// Numbering starts at 0, so Names(3, "Opponent") gives Opponent0, Opponent1 and Opponent2. A count
// of zero or less gives an empty list.
std::vector<std::string> Names(int count, const std::string& prefix) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// Rows 0-9 are "Default0".."Default9", the rest "Opponent0"...
std::vector<std::string> NamesTable(int opponents) {
  auto names = Names(10, "Default");
  for (auto& opponent : Names(opponents, "Opponent")) names.push_back(opponent);
  return names;
}

// With a start position of 0, rfind can match only at the very beginning, so the rest of the text
// is not searched.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class PlayerDataModuleTest : public FrameworkTest {
 protected:
  // Looks the module up afresh on each call through the manager that start-up publishes, so
  // LoadServices must have run first.
  PlayerDataModule& Player() {
    auto* player = FrameworkExpand::GetDataModule<PlayerDataModule>(GameApp::Data(), DataName::PlayerDataModule);
    EXPECT_NE(player, nullptr);
    return *player;
  }
  // Forget the values in memory so that the next read comes from the file, as after a restart.
  void ReopenPreferences() { engine::PlayerPrefs::SetStorageDirectory(Root() / "prefs"); }

  engine::LogRecorder log;
};

// The test does not know which of the ten default rows is drawn, so it checks the prefix and then
// that the same name keeps coming back. The read after reopening shows that the name reached the
// file and not just memory.
TEST_F(PlayerDataModuleTest, FirstReadPicksADefaultNameAndStoresIt) {
  WriteNamesTable(NamesTable(20));
  LoadServices();
  const std::string first = Player().PlayerName();
  EXPECT_TRUE(StartsWith(first, "Default")) << first;
  EXPECT_EQ(engine::PlayerPrefs::GetString("PlayerName"), first);
  EXPECT_EQ(Player().PlayerName(), first);
  ReopenPreferences();
  EXPECT_EQ(Player().PlayerName(), first);
}

TEST_F(PlayerDataModuleTest, EmptyNamesAreIgnoredAndOthersStored) {
  WriteNamesTable(NamesTable(20));
  LoadServices();
  Player().SetPlayerName("Bob7");
  // An empty name must leave the stored one alone, both in memory and in the file, which the two
  // reads below check in turn.
  Player().SetPlayerName("");
  EXPECT_EQ(Player().PlayerName(), "Bob7");
  ReopenPreferences();
  EXPECT_EQ(Player().PlayerName(), "Bob7");
}

TEST_F(PlayerDataModuleTest, PreferenceIsReadAgainOnEveryAccess) {
  WriteNamesTable(NamesTable(20));
  LoadServices();
  Player().SetPlayerName("Ann");
  // Writes behind the module's back. A module that kept its own copy of the name would still
  // answer "Ann" below.
  engine::PlayerPrefs::SetString("PlayerName", "Changed elsewhere");
  EXPECT_EQ(Player().PlayerName(), "Changed elsewhere");
}

TEST_F(PlayerDataModuleTest, OpponentNamesAreDistinctRowsAfterTheFirstTen) {
  WriteNamesTable(NamesTable(20));
  LoadServices();
  std::set<std::string> seen;
  // Each round asks for 5 of the 20 opponents. Within a round the names must differ, while over 40
  // rounds, 200 names in all, more than 10 different ones must turn up.
  for (int round = 0; round < 40; ++round) {
    const auto names = Player().RandomNames(5);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 5u);
    for (const auto& name : names) {
      EXPECT_TRUE(StartsWith(name, "Opponent")) << name;
      seen.insert(name);
    }
  }
  EXPECT_GT(seen.size(), 10u);  // drawn from the whole range, not a fixed few
  EXPECT_TRUE(Player().RandomNames(0).empty());
  EXPECT_TRUE(Player().RandomNames(-2).empty());
  // The table has 30 rows, enough for each request above, and asking for zero or fewer names is
  // not worth a warning either.
  EXPECT_TRUE(log.Texts(engine::LogLevel::Warning).empty());
}

TEST_F(PlayerDataModuleTest, AskingForEveryOpponentGivesEachOnce) {
  WriteNamesTable(NamesTable(6));
  LoadServices();
  // The answer may come in any order, so it is sorted before comparing. The numbers 0 to 5 have
  // one digit, so text order is the same as the order Names produces.
  auto names = Player().RandomNames(6);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, Names(6, "Opponent"));
}

// Tables shorter than the profile expects: no index outside the table, a warning, and names
// from what the table has.
struct ShortTableCase {
  const char* name;
  std::vector<std::string> table;
  int asked;                          // opponent names asked for
  std::set<std::string> playerNames;  // where the default player name may come from
  std::set<std::string> opponentNames;
  std::size_t distinctOpponents;      // at least this many different names in the answer
  // Exact number of warnings from the name read and the opponents request together.
  std::size_t warnings;
};

class ShortNamesTableTest : public PlayerDataModuleTest, public ::testing::WithParamInterface<ShortTableCase> {};

TEST_P(ShortNamesTableTest, FallsBackToWhatExists) {
  const ShortTableCase& c = GetParam();
  WriteNamesTable(c.table);
  LoadServices();
  // Drops what start-up logged, so that the warnings counted at the end come from the two calls
  // below alone.
  log.Clear();
  const std::string player = Player().PlayerName();
  EXPECT_TRUE(c.playerNames.count(player)) << player;
  const auto opponents = Player().RandomNames(c.asked);
  // The answer has the size asked for even when the table cannot fill it with different names.
  ASSERT_EQ(opponents.size(), static_cast<std::size_t>(c.asked));
  for (const auto& name : opponents) EXPECT_TRUE(c.opponentNames.count(name)) << name;
  EXPECT_GE(std::set<std::string>(opponents.begin(), opponents.end()).size(), c.distinctOpponents);
  EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), c.warnings);
}

const auto kFour = Names(4, "Default");
// Constants in one source file are initialised from top to bottom, so kFour must stay above the
// set copied from it. The same holds for kTen and kTenSet.
const std::set<std::string> kFourSet(kFour.begin(), kFour.end());
const auto kTen = Names(10, "Default");
const std::set<std::string> kTenSet(kTen.begin(), kTen.end());

// FourRows asks 4 rows for 6 names, so all 4 must appear and 2 places are repeats. FewOpponents
// has 13 rows, of which 3 belong to opponents: 5 names asked for means 3 different ones and 2
// repeats. Its ten default rows are complete, and it expects one warning where the shorter tables
// expect two.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortNamesTableTest,
    ::testing::Values(
        // Fewer than ten rows: the default name comes from those rows; without opponent rows
        // the opponents' names do too.
        ShortTableCase{"FourRows", kFour, 6, kFourSet, kFourSet, 4, 2},
        // An empty table: a fixed name for everyone.
        ShortTableCase{"EmptyTable", {}, 3, {"Rider"}, {"Rider"}, 1, 2},
        // Three opponent rows asked for five names: all three appear, then names repeat.
        ShortTableCase{"FewOpponents", NamesTable(3), 5, kTenSet, {"Opponent0", "Opponent1", "Opponent2"}, 3, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerDataModuleTest, FewOpponentRowsAreAllUsedBeforeAnyRepeats) {
  WriteNamesTable(NamesTable(3));
  LoadServices();
  // Names are drawn at random, so one round could pass by luck; twenty rounds make an early repeat
  // very likely to show.
  for (int round = 0; round < 20; ++round) {
    const auto names = Player().RandomNames(5);
    // With 3 opponents and 5 places, the first 3 places must hold all three names, and repeats may
    // start at the fourth.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 3).size(), 3u);
  }
}

// A module that records what the manager hands it.
class RecordingModule : public IDataModule {
 public:
  explicit RecordingModule(int name) : m_name(name) {}
  int GetName() const override { return m_name; }
  // The text notes whether a bus was passed, so a call with a null manager cannot be mistaken for
  // a real subscription.
  void RegisterEvents(EventSystemManager* manager) override { calls.push_back(manager ? "register bus" : "register"); }
  void UnRegisterEvents(EventSystemManager* manager) override { calls.push_back(manager ? "unregister bus" : "unregister"); }
  std::vector<std::string> calls;

 private:
  int m_name;
};

TEST(DataModuleManagerTest, ModulesSubscribeWhenRegisteredAndUnsubscribeWhenRemoved) {
  EventSystemManager bus;
  DataModuleManager datas;
  // The bus is set before the first registration, because registering is the moment when the
  // manager passes it on to the module.
  datas.SetEventSystemManager(&bus);
  auto first = std::make_shared<RecordingModule>(2);
  auto second = std::make_shared<RecordingModule>(2);
  datas.RegisterDataModule(first);
  datas.RegisterDataModule(second);  // replaces the first under the same name
  datas.RegisterDataModule(nullptr);
  EXPECT_EQ(datas.GetDataModule<RecordingModule>(2), second.get());
  // The replaced module has no unregister entry: taking over a name does not unsubscribe the
  // module that held it.
  EXPECT_EQ(first->calls, (std::vector<std::string>{"register bus"}));
  // Removal goes by raw pointer. The test's own shared pointer keeps the module alive, so its
  // calls can still be read afterwards.
  datas.UnRegisterDataModule(second.get());
  datas.UnRegisterDataModule(nullptr);
  EXPECT_EQ(second->calls, (std::vector<std::string>{"register bus", "unregister bus"}));
  EXPECT_EQ(datas.GetDataModule<RecordingModule>(2), nullptr);
}

TEST(DataModuleManagerTest, LookupWithTheWrongClassIsAnErrorLineNotACrash) {
  DataModuleManager datas;
  // LevelDataModule answers to name 2, which the lookups below rely on.
  datas.RegisterDataModule(std::make_shared<LevelDataModule>());
  engine::LogRecorder log;
  EXPECT_EQ(datas.GetDataModule<PlayerDataModule>(2), nullptr);
  EXPECT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(datas.GetDataModule<LevelDataModule>(2), nullptr);
  // Asking for the base class succeeds, as the check is whether the module can be cast to the type
  // asked for.
  EXPECT_NE(datas.GetDataModule<IDataModule>(2), nullptr);
  log.Clear();
  EXPECT_EQ(datas.GetDataModule<PlayerDataModule>(1), nullptr);  // nothing registered: no error
  EXPECT_TRUE(log.Texts().empty());
}

}  // namespace
