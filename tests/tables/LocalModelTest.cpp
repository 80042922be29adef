/*
 * Checks how table models load their rows from resource files, look them up by key and report
 * damaged files. The fixture puts a temp folder in front of the resource roots; a test writes a
 * table there with WriteTable, creates a model and compares its rows and the recorded log texts. A
 * file holds a 32-bit row count and then the records back to back, so the offsets in expected
 * messages start at 4. The table must be written before the model is created, and loops clear the
 * log so that each round is judged alone.
 */
#include "tables/LocalModel.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TableBytes.h"
#include "engine/log/LogRecorder.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/GameObjectCloner.h"
#include "tables/LocalModelManager.h"
#include "tables/impl/LocalString_LocalStringModelImpl.h"
#include "tables/impl/Names_tableModelImpl.h"
#include "tables/model/Names_tableModel.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Takes the names in row order, so that one matcher can check both content and order.
std::vector<std::string> Names(const std::vector<Names_table>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.name);
  return names;
}

// A row that reports failure for a negative id, to show what a model does after a bad row.
class Flaky_table : public LocalBean {
 public:
  std::int32_t id = 0;
  std::string GetFilename() const override { return "Flaky_table"; }
  std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<Flaky_table>(); }

 protected:
  bool readImpl() override {
    id = readInt();
    // The column itself was read without trouble; returning false is how a row declares its
    // content bad, as distinct from running out of data.
    return id >= 0;
  }
};

class Flaky_tableModelImpl : public LocalModel<Flaky_table, int> {
 public:
  // initialise() is called here and not left to the base constructor, because during base
  // construction a virtual call could not reach the overrides below.
  Flaky_tableModelImpl() : LocalModel("Flaky_tableModelImpl") { initialise(); }

 protected:
  // A bean doubles as its own builder: its createBean makes the rows.
  std::unique_ptr<BeanBuilder> GetBuilder() const override { return std::make_unique<Flaky_table>(); }
  int GetBeanKey(const Flaky_table& bean) const override { return bean.id; }
};

// Tables come from a temp folder placed first among the resource roots.
class TableModel : public ::testing::Test {
 protected:
  void WriteTable(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The .bytes ending belongs to the file on disk only; log messages name the table without it.
    m_folder.Write("LocalModel/" + name + ".bytes", bytes);
  }

  // Members are built in this order and destroyed in reverse: the root needs the folder's path,
  // and it is withdrawn before the folder goes away.
  TempFolder m_folder;
  ScopedResourceRoot m_root{m_folder.Path()};
  engine::LogRecorder m_log;
};

// Ids 1, 2, 1: the list keeps all three rows, while the key lookup for 1 leads to the last of
// them, "C". A repeated key is accepted without a log line.
TEST_F(TableModel, KeepsFileOrderAndTheLaterRowWinsItsKey) {
  WriteTable("Names_table", TableBytes().Int(3).NameRow(1, "A").NameRow(2, "B").NameRow(1, "C").Bytes());
  Names_tableModel model;
  EXPECT_THAT(Names(model.GetAllElements()), ElementsAre("A", "B", "C"));
  ASSERT_NE(model.GetElementById(1), nullptr);
  EXPECT_EQ(model.GetElementById(1)->name, "C");
  EXPECT_EQ(model.GetElementById(2)->name, "B");
  EXPECT_THAT(m_log.Texts(), IsEmpty());
}

// A failed lookup returns null and logs one warning. The text carries the name of the
// implementation class, even though the caller used the outer model.
TEST_F(TableModel, UnknownKeyWarnsWithTheModelNameAndYieldsNothing) {
  WriteTable("Names_table", TableBytes().Int(1).NameRow(1, "A").Bytes());
  Names_tableModel model;
  EXPECT_EQ(model.GetElementById(99), nullptr);
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Warning),
            std::vector<std::string>{"LocalModels.ModelImpl.Names_tableModelImpl find element Error key = 99"});
}

// Keys are compared byte for byte, so "tapToPlay" does not find "TapToPlay". The successful
// lookups before it add no warning, which is why exactly one is expected.
TEST_F(TableModel, StringKeysWarnWithTheKeyAsItStands) {
  WriteTable("LocalString_LocalString",
             TableBytes().Int(2).Short(0).String("TapToPlay").String("1").Short(0).String("Zoë").String("2").Bytes());
  LocalString_LocalStringModelImpl model;
  ASSERT_NE(model.GetElementById("Zoë"), nullptr);
  EXPECT_EQ(model.GetElementById("Zoë")->keys, "2");
  EXPECT_EQ(model.GetElementById("tapToPlay"), nullptr);
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Warning),
            std::vector<std::string>{
                "LocalModels.ModelImpl.LocalString_LocalStringModelImpl find element Error key = tapToPlay"});
}

TEST_F(TableModel, CountOfZeroIsAnEmptyTable) {
  WriteTable("Names_table", TableBytes().Int(0).Bytes());
  Names_tableModel model;
  EXPECT_THAT(model.GetAllElements(), IsEmpty());
  EXPECT_EQ(model.GetElementById(0), nullptr);
  // Only errors are checked, as the lookup of key 0 is a miss, and misses are logged as warnings.
  EXPECT_THAT(m_log.Texts(engine::LogLevel::Error), IsEmpty());
}

// An absent file and one of zero bytes lead to the same message, hence the count of 2, one for
// each model.
TEST_F(TableModel, MissingOrEmptyFileIsReportedAndLeavesTheModelEmpty) {
  {
    Names_tableModel missing;
    EXPECT_THAT(missing.GetAllElements(), IsEmpty());
  }
  WriteTable("Names_table", {});
  Names_tableModel empty;
  EXPECT_THAT(empty.GetAllElements(), IsEmpty());
  const auto errors = m_log.Texts(engine::LogLevel::Error);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Config file:LocalModel/Names_table not Find"), 2);
}

// A table file beyond the cap is not read at all (nothing is allocated for it): the model stays
// empty and one line names the file and says why. At the cap exactly the file is read.
TEST_F(TableModel, FilesBeyondTheSizeCapAreRefusedBeforeReading) {
  const std::filesystem::path file = m_folder.Path() / "LocalModel" / "Names_table.bytes";
  for (const std::size_t size : {Names_tableModelImpl::kMaxFileBytes + 1, Names_tableModelImpl::kMaxFileBytes}) {
    SCOPED_TRACE(size);
    // Sparse: a valid head, then zero bytes (holes), which are not records.
    WriteTable("Names_table", TableBytes().Int(1).NameRow(1, "A").Bytes());
    std::filesystem::resize_file(file, size);
    m_log.Clear();
    Names_tableModel model;
    if (size > Names_tableModelImpl::kMaxFileBytes) {
      EXPECT_THAT(model.GetAllElements(), IsEmpty());
      // Two lines in this order: the first gives the path and the reason for the refusal, the
      // second is the model's usual report of a table it could not get.
      EXPECT_THAT(m_log.Texts(engine::LogLevel::Error),
                  ElementsAre("Resource unreadable: " + file.string() + ": larger than 16777216 bytes",
                              "Config file:LocalModel/Names_table not Find"));
    } else {
      // The count of 1 ends the loading after the first row, so the zeros behind it are never
      // taken for records.
      EXPECT_THAT(Names(model.GetAllElements()), ElementsAre("A"));
    }
  }
}

// A file cut at every byte: the rows read completely before the cut stay, nothing is read
// beyond it, and one error line names the file and the row.
TEST_F(TableModel, TruncatedFileKeepsTheCompleteRowsAndNamesTheBrokenOne) {
  const TableBytes whole = TableBytes().Int(3).NameRow(1, "Ann").NameRow(2, "Bo").NameRow(3, "Cy");
  // A name row is 2 bytes of length field, 4 of id, 2 of string length and then the text: 11 for
  // "Ann", 10 for the two-letter names. The rows therefore end at 15, 25 and 35.
  const std::vector<std::size_t> rowEnds = {4 + 11, 4 + 11 + 10, 4 + 11 + 10 + 10};
  ASSERT_EQ(whole.Bytes().size(), rowEnds.back());
  // Starts at 1, since an empty file is reported as not found, and stops before the full size,
  // which would be no damage.
  for (std::size_t cut = 1; cut < whole.Bytes().size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteTable("Names_table", std::vector<std::uint8_t>(whole.Bytes().begin(), whole.Bytes().begin() + cut));
    m_log.Clear();
    Names_tableModel model;
    // Counts the rows that end at or before the cut. A cut at 20 leaves one, as 15 fits and 25
    // does not, so the error must name row 2 of 3; a cut at exactly 15 gives the same.
    std::size_t complete = 0;
    while (complete < rowEnds.size() && rowEnds[complete] <= cut) ++complete;
    EXPECT_EQ(model.GetAllElements().size(), complete);
    const auto errors = m_log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(m_log.Texts());
    // Below 4 bytes the count itself is incomplete, so there is no row number to name.
    if (cut < 4) {
      EXPECT_EQ(errors[0], "read resource file failed :: LocalModel/Names_table: the record count runs past the end "
                           "of the data (" + std::to_string(cut) + " bytes)");
    } else {
      EXPECT_THAT(errors[0], HasSubstr("read resource file failed :: LocalModel/Names_table: row " +
                                       std::to_string(complete + 1) + " of 3 at byte "));
      EXPECT_THAT(errors[0], HasSubstr("runs past the end of the data (" + std::to_string(cut) + " bytes)"));
    }
  }
}

// The two rows fill bytes 4 to 24, so row 3 would start at 25, exactly the end of the data.
// Loading must stop there with a single error instead of going on for the promised million rows.
TEST_F(TableModel, CountBeyondTheRecordsStopsAtTheEndOfTheData) {
  WriteTable("Names_table", TableBytes().Int(1000000).NameRow(1, "Ann").NameRow(2, "Bo").Bytes());
  Names_tableModel model;
  EXPECT_THAT(Names(model.GetAllElements()), ElementsAre("Ann", "Bo"));
  EXPECT_THAT(m_log.Texts(engine::LogLevel::Error),
              ElementsAre("read resource file failed :: LocalModel/Names_table: row 3 of 1000000 at byte 25 runs "
                          "past the end of the data (25 bytes)"));
}

// The intact row behind the count is not read: with a negative count nothing in the file is used.
TEST_F(TableModel, NegativeCountIsReportedAsDamage) {
  WriteTable("Names_table", TableBytes().Int(-1).NameRow(1, "Ann").Bytes());
  Names_tableModel model;
  EXPECT_THAT(model.GetAllElements(), IsEmpty());
  EXPECT_THAT(m_log.Texts(engine::LogLevel::Error),
              ElementsAre("read resource file failed :: LocalModel/Names_table: negative record count -1"));
}

// Rows of 6 bytes start at 4, 10, 16 and 22, so the third, with id -3, is the one reported at byte
// 16. Row 4 is valid but stays unread, because loading does not resume after a bad row.
TEST_F(TableModel, StopsAtTheFirstBadRowKeepingTheRowsBeforeIt) {
  WriteTable("Flaky_table", TableBytes().Int(4).Short(0).Int(1).Short(0).Int(2).Short(0).Int(-3).Short(0).Int(4).Bytes());
  Flaky_tableModelImpl model;
  std::vector<int> ids;
  for (const auto& row : model.GetAllElement()) ids.push_back(row.id);
  EXPECT_THAT(ids, ElementsAre(1, 2));
  // The bad row is not reachable by key either. This miss logs a warning, which the check of the
  // errors below does not see.
  EXPECT_EQ(model.GetElementById(-3), nullptr);
  EXPECT_THAT(m_log.Texts(engine::LogLevel::Error),
              ElementsAre("read resource file failed :: LocalModel/Flaky_table: row 3 of 4 at byte 16 was read as bad"));
}

// The manager creates a model at the first request and hands out the same object afterwards.
// Rewriting the file between two requests makes a second load visible, as the name would then be
// "Changed".
TEST_F(TableModel, ManagerLoadsEachTableOnceOnFirstRequest) {
  WriteTable("Names_table", TableBytes().Int(1).NameRow(1, "Ann").Bytes());
  engine::GameObject boot("Boot");
  LocalModelManager& manager = *boot.AddComponent<LocalModelManager>();
  const Names_tableModel& first = manager.GetNames_tableModelInstance();
  // Later changes of the resource are not seen: the file is not read again.
  WriteTable("Names_table", TableBytes().Int(1).NameRow(1, "Changed").Bytes());
  const Names_tableModel& second = manager.GetNames_tableModelInstance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.GetElementById(1)->name, "Ann");

  // A missing table is reported once and the empty model kept.
  manager.GetLevels_tableModelInstance();
  // The second request finds the empty model already in place, so the missing file is not looked
  // for or reported again.
  manager.GetLevels_tableModelInstance();
  const auto errors = m_log.Texts(engine::LogLevel::Error);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "Config file:LocalModel/Levels_table not Find"), 1);

  // A clone of the manager starts empty and loads for itself.
  engine::GameObject copy("Copy");
  auto* clone = static_cast<LocalModelManager*>(engine::GameObjectCloner::CloneComponentInto(copy, manager));
  ASSERT_NE(clone, nullptr);
  // "Changed" shows that the clone read the rewritten file itself; had it taken over the loaded
  // models, the name would still be "Ann".
  EXPECT_EQ(clone->GetNames_tableModelInstance().GetElementById(1)->name, "Changed");
}

}  // namespace
