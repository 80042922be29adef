/*
 * Checks how a LocalBean row turns big-endian bytes into typed columns and how it reacts to bytes
 * that do not fit. A typical test builds data with TableBytes, gives a ProbeBean a callback that
 * reads the wanted columns, and calls readFromBytes, which reaches the callback through readImpl
 * and returns the offset after the row, or -1 on failure. A row opens with a two-byte length
 * field, so its first column lies 2 bytes after the start. Callbacks store results in locals of
 * the test, and a LogRecorder created before the read catches the log lines.
 */
#include "tables/LocalBean.h"

#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TableBytes.h"
#include "engine/log/LogRecorder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A row whose columns the test chooses; opens the readers up to the test.
class ProbeBean : public LocalBean {
 public:
  // Runs once for each readImpl call. It usually captures locals of the test by reference, so the
  // bean must not be read after those locals are gone.
  std::function<void(ProbeBean&)> columns;

  using LocalBean::position;
  using LocalBean::readBool;
  using LocalBean::readBytes;
  using LocalBean::readCommonString;
  using LocalBean::readDate;
  using LocalBean::readDouble;
  using LocalBean::readFloat;
  using LocalBean::readInt;
  using LocalBean::readLocalString;
  using LocalBean::readLong;
  using LocalBean::readShort;

  std::string GetFilename() const override { return "Probe"; }
  // The new bean has no callback: it reads no columns and still reports success.
  std::unique_ptr<LocalBean> createBean() const override { return std::make_unique<ProbeBean>(); }

 protected:
  bool readImpl() override {
    if (columns) columns(*this);
    // Success is reported whatever the columns did, so a -1 from readFromBytes in these tests
    // comes from the base class noticing the end of the data or a bad start.
    return true;
  }
};

// One value for each typed reader that ReadAsText can call.
enum class Kind { Short, Bool, Int, Long, Date, Float, Double, String };

// One column read as text, so that every kind fits one table of cases.
std::string ReadAsText(ProbeBean& bean, Kind kind) {
  switch (kind) {
    case Kind::Short: return std::to_string(bean.readShort());
    case Kind::Bool: return bean.readBool() ? "true" : "false";
    case Kind::Int: return std::to_string(bean.readInt());
    case Kind::Long: return std::to_string(bean.readLong());
    // The raw tick count, which is milliseconds since 1970, negative for earlier dates.
    case Kind::Date: return std::to_string(bean.readDate().time_since_epoch().count());
    // std::to_string prints six decimals, hence expected texts such as "1.000000" and a rounded
    // pi.
    case Kind::Float: return std::to_string(bean.readFloat());
    case Kind::Double: return std::to_string(bean.readDouble());
    case Kind::String: return bean.readLocalString();
  }
  // Reached only with a value outside the enum; it keeps the function returning on every path.
  return {};
}

struct ColumnCase {
  const char* name;
  Kind kind;
  std::vector<int> bytes;  // the column alone; the test puts a record length field in front
  std::string expected;
  // When false, the case demands that nothing at all is logged, at any level.
  bool logs = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of a dump of the struct's bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

class ColumnEncoding : public ::testing::TestWithParam<ColumnCase> {};

// Each case is a whole record of one column. The returned offset must be 2 plus the column's size,
// which shows that the reader consumed neither too little nor too much, even when the value itself
// is right.
TEST_P(ColumnEncoding, ReadsTheValueAndEndsRightAfterTheColumn) {
  const ColumnCase& c = GetParam();
  TableBytes file;
  // Zero is not the true record length; the reads must succeed regardless.
  file.Short(0);
  for (int b : c.bytes) file.Raw({b});
  ProbeBean bean;
  std::string value;
  bean.columns = [&](ProbeBean& b) { value = ReadAsText(b, c.kind); };

  engine::LogRecorder log;
  const int next = bean.readFromBytes(file.Shared(), 0);

  EXPECT_EQ(value, c.expected);
  EXPECT_EQ(next, static_cast<int>(2 + c.bytes.size()));
  EXPECT_EQ(log.Texts().empty(), !c.logs) << ::testing::PrintToString(log.Texts());
}

// A string's length field counts its own two bytes, so "abc" carries 5 and the empty string 2. A
// bool is a 16-bit value of which only 1 is true: 2 and 256 both read as false. LongBigEndian is
// 2^56 + 2, and the bytes ending in FC 18 are -1000, a date one second before 1970.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ColumnEncoding,
    ::testing::Values(
        ColumnCase{"EmptyString", Kind::String, {0x00, 0x02}, ""},
        ColumnCase{"Abc", Kind::String, {0x00, 0x05, 0x61, 0x62, 0x63}, "abc"},
        ColumnCase{"Utf8String", Kind::String, {0x00, 0x07, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, "\xC3\xA9\xE2\x82\xAC"},
        // Not valid UTF-8, yet no failure: the broken byte becomes U+FFFD.
        ColumnCase{"InvalidUtf8", Kind::String, {0x00, 0x04, 0xC3, 0x28}, "\xEF\xBF\xBD("},
        ColumnCase{"BoolOne", Kind::Bool, {0x00, 0x01}, "true"},
        ColumnCase{"BoolZero", Kind::Bool, {0x00, 0x00}, "false"},
        ColumnCase{"BoolTwo", Kind::Bool, {0x00, 0x02}, "false"},
        ColumnCase{"BoolHighByte", Kind::Bool, {0x01, 0x00}, "false"},
        ColumnCase{"IntMinusTwo", Kind::Int, {0xFF, 0xFF, 0xFF, 0xFE}, "-2"},
        ColumnCase{"IntBigEndian", Kind::Int, {0x01, 0x02, 0x03, 0x04}, "16909060"},
        ColumnCase{"ShortMin", Kind::Short, {0x80, 0x00}, "-32768"},
        ColumnCase{"LongMinusOne", Kind::Long, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        ColumnCase{"LongBigEndian", Kind::Long, {0x01, 0, 0, 0, 0, 0, 0, 0x02}, "72057594037927938"},
        ColumnCase{"DateEpoch", Kind::Date, {0, 0, 0, 0, 0, 0, 0, 0}, "0"},
        ColumnCase{"DateBeforeEpoch", Kind::Date, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0x18}, "-1000"},
        ColumnCase{"FloatOne", Kind::Float, {0x3F, 0x80, 0x00, 0x00}, "1.000000"},
        ColumnCase{"FloatNegative", Kind::Float, {0xC0, 0x20, 0x00, 0x00}, "-2.500000"},
        ColumnCase{"DoublePi", Kind::Double, {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, "3.141593"}),
    [](const auto& info) { return std::string(info.param.name); });

// A date out of range is a bad value, not a bad record: all 8 bytes are consumed, the epoch is
// returned, one line is logged and the row still succeeds. Both ends of the range are tried
// together with their nearest neighbours outside it.
TEST(LocalBean, DateOutsideTheCalendarReadsAsTheEpochWithALogLine) {
  using namespace std::chrono;
  struct Case {
    std::int64_t ms;
    bool valid;
  };
  // The last two lie just beyond where ms * 10000 would overflow 64 bits.
  const Case cases[] = {
      {LocalBean::kMinDateMs, true},          {LocalBean::kMaxDateMs, true},
      {LocalBean::kMinDateMs - 1, false},     {LocalBean::kMaxDateMs + 1, false},
      {922337203685478, false},               {-922337203685478, false},
      {std::numeric_limits<std::int64_t>::max(), false}, {std::numeric_limits<std::int64_t>::min(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    ProbeBean bean;
    LocalBean::DateTime date;
    std::int32_t after = 0;
    bean.columns = [&](ProbeBean& b) {
      date = b.readDate();
      after = b.readInt();
    };
    engine::LogRecorder log;
    // 2 bytes of length field, 8 of date and 4 of int make 14, for valid and invalid dates alike.
    EXPECT_EQ(bean.readFromBytes(TableBytes().Short(0).Long(c.ms).Int(7).Shared(), 0), 14);
    EXPECT_EQ(after, 7);  // reading goes on with the next column
    if (c.valid) {
      EXPECT_EQ(date.time_since_epoch().count(), c.ms);
      EXPECT_THAT(log.Texts(), IsEmpty());
    } else {
      EXPECT_EQ(date.time_since_epoch().count(), 0);
      // Fatal on a mismatch, because the next check indexes the first text.
      ASSERT_THAT(log.Texts(engine::LogLevel::Info), SizeIs(1));
      EXPECT_THAT(log.Texts()[0], HasSubstr("get date ecode error " + std::to_string(c.ms)));
    }
  }
  // The range ends are the first and last moments of the calendar.
  const auto first = year_month_day{floor<days>(LocalBean::DateTime{milliseconds{LocalBean::kMinDateMs}})};
  EXPECT_EQ(first, year{1} / January / 1);
  const LocalBean::DateTime last{milliseconds{LocalBean::kMaxDateMs}};
  EXPECT_EQ(year_month_day{floor<days>(last)}, year{9999} / December / 31);
  EXPECT_EQ(hh_mm_ss{last - floor<days>(last)}.to_duration(), hours{23} + minutes{59} + seconds{59} + milliseconds{999});
  // The upper end, scaled and shifted by the bean's own constants, must still lie within its tick
  // limit.
  EXPECT_LE(LocalBean::kMaxDateMs * LocalBean::time_factor + LocalBean::t19700101, LocalBean::kMaxTicks);
}

// A length below 2 cannot even cover the length field itself. The reader then takes only those two
// bytes, so the int starts at byte 4 and the row ends at 8. The damage is logged but does not fail
// the row.
TEST(LocalBean, StringLengthBelowTwoIsEmptyAndTheNextColumnFollowsTheLengthField) {
  ProbeBean bean;
  std::string text;
  std::int32_t next = 0;
  bean.columns = [&](ProbeBean& b) {
    text = b.readLocalString();
    next = b.readInt();
  };
  engine::LogRecorder log;
  EXPECT_EQ(bean.readFromBytes(TableBytes().Short(0).Raw({0x00, 0x01}).Int(42).Shared(), 0), 8);
  EXPECT_EQ(text, "");
  EXPECT_EQ(next, 42);
  EXPECT_EQ(log.Texts(engine::LogLevel::Info),
            std::vector<std::string>{"get string ecode error length 1 at byte 2 is below 2"});
}

TEST(LocalBean, CommonStringReadsAsLocalString) {
  ProbeBean bean;
  std::string local, common;
  bean.columns = [&](ProbeBean& b) {
    local = b.readLocalString();
    common = b.readCommonString();
  };
  // The accented letter takes two bytes in UTF-8, so the text has 4 bytes and each string column
  // 6; with the length field the row ends at 14.
  EXPECT_EQ(bean.readFromBytes(TableBytes().Short(0).String("Zoë").String("Zoë").Shared(), 0), 2 + 2 * 6);
  EXPECT_EQ(local, "Zoë");
  EXPECT_EQ(common, local);
}

// The first record is really 8 bytes long, so the three lengths are the true one, one far too
// large and one negative. The next offset must be the same for all of them, because it comes from
// the columns actually read.
TEST(LocalBean, RecordLengthFieldIsKeptButNeverUsedToFindTheNextRecord) {
  for (std::int16_t length : {std::int16_t{8}, std::int16_t{0x63}, std::int16_t{-5}}) {
    SCOPED_TRACE(length);
    // The leading int stands where a table keeps its row count, which is why the first read starts
    // at 4.
    const auto file = TableBytes().Int(2).Short(length).Int(5).String("").Short(8).Int(6).String("").Shared();
    ProbeBean first, second;
    std::int32_t a = 0, b = 0;
    first.columns = [&](ProbeBean& r) {
      a = r.readInt();
      // The value is dropped, but the call is needed to move past the empty string's two length
      // bytes.
      r.readLocalString();
    };
    second.columns = [&](ProbeBean& r) {
      b = r.readInt();
      r.readLocalString();
    };
    const int next = first.readFromBytes(file, 4);
    EXPECT_EQ(next, 12);  // offset 4 + 2 + 4 + 2
    EXPECT_EQ(first.getLength(), length);
    EXPECT_EQ(second.readFromBytes(file, next), 20);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
  }
}

TEST(LocalBean, ReadBytesCopiesAsTheyStand) {
  ProbeBean bean;
  std::uint8_t copied[3] = {};
  bean.columns = [&](ProbeBean& b) {
    // A count of 0 must not move the position either, or the row would not end at 5.
    b.readBytes(copied, 0);  // nothing happens below 1
    b.readBytes(copied, 3);
  };
  EXPECT_EQ(bean.readFromBytes(TableBytes().Short(0).Raw({0xAA, 0x00, 0x7F}).Shared(), 0), 5);
  EXPECT_EQ(copied[0], 0xAA);
  EXPECT_EQ(copied[1], 0x00);
  EXPECT_EQ(copied[2], 0x7F);
}

// Every kind, cut short by one byte: the read stays inside the data, yields zero or empty, and
// the record is reported as failed with the position at the end.
TEST(LocalBean, ColumnThatRunsPastTheEndFailsTheRecordWithoutReadingOutside) {
  struct Cut {
    Kind kind;
    std::vector<int> bytes;
    std::string expected;
  };
  const Cut cuts[] = {
      {Kind::Short, {0x12}, "0"},
      {Kind::Bool, {0x00}, "false"},
      {Kind::Int, {0x12, 0x34, 0x56}, "0"},
      {Kind::Long, {1, 2, 3, 4, 5, 6, 7}, "0"},
      {Kind::Date, {1, 2, 3, 4, 5, 6, 7}, "0"},
      {Kind::Float, {0x3F, 0x80, 0x00}, "0.000000"},
      {Kind::Double, {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D}, "0.000000"},
      {Kind::String, {0x00}, ""},
      {Kind::String, {0x00, 0x07, 0x61, 0x62}, ""},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(::testing::PrintToString(cut.bytes));
    // The file's own vector, exactly as long as the data, so a read past it shows under ASan.
    TableBytes file;
    file.Short(0);
    for (int b : cut.bytes) file.Raw({b});
    ProbeBean bean;
    std::string value;
    // Starting values that the checks below reject, so a callback that never ran could not pass.
    std::int32_t after = -1;
    int positionAfter = -1;
    bean.columns = [&](ProbeBean& b) {
      value = ReadAsText(b, cut.kind);
      // This shows that a failed read moves to the end: the cut long and date leave 7 bytes,
      // enough for an int, yet nothing may be read from them.
      after = b.readInt();
      positionAfter = b.position();
    };
    EXPECT_EQ(bean.readFromBytes(file.Shared(), 0), -1);
    EXPECT_TRUE(bean.RanPastEnd());
    EXPECT_EQ(value, cut.expected);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(positionAfter, static_cast<int>(file.Bytes().size()));
  }
}

// The length 10 promises 8 bytes of text from byte 4 on, but only 2 are there. None of the partial
// text is returned, and unlike a length below 2 this fails the whole row.
TEST(LocalBean, StringTextPastTheEndLogsAndFailsTheRecord) {
  ProbeBean bean;
  std::string text = "unset";
  bean.columns = [&](ProbeBean& b) { text = b.readLocalString(); };
  engine::LogRecorder log;
  EXPECT_EQ(bean.readFromBytes(TableBytes().Short(0).Raw({0x00, 0x0A, 0x61, 0x62}).Shared(), 0), -1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(log.Texts(engine::LogLevel::Info),
            std::vector<std::string>{
                "get string ecode error 8 bytes of text at byte 4 run past the end of the data (6 bytes)"});
}

// The data has 4 bytes, so 5 is one beyond its end and -1 one before its start. The row must be
// refused before readImpl runs, which the flag set in the callback shows. A null data pointer gets
// the same answer.
TEST(LocalBean, StartOutsideTheDataFailsAtOnce) {
  const auto file = TableBytes().Int(0).Shared();
  for (int start : {-1, 5, 1 << 30}) {
    ProbeBean bean;
    bool called = false;
    bean.columns = [&](ProbeBean&) { called = true; };
    EXPECT_EQ(bean.readFromBytes(file, start), -1) << start;
    EXPECT_FALSE(called);
  }
  ProbeBean none;
  EXPECT_EQ(none.readFromBytes(nullptr, 0), -1);
}

TEST(LocalBean, RowsShareTheFileBytes) {
  const auto file = TableBytes().Short(0).Int(1).Shared();
  ProbeBean a, b;
  a.readFromBytes(file, 0);
  b.readFromBytes(file, 0);
  // The test's own pointer plus one held by each bean. The beans still hold theirs after reading;
  // if they copied the bytes, the count would be 1.
  EXPECT_EQ(file.use_count(), 3);
}

}  // namespace
