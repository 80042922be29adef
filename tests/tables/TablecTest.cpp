// The table compiler, run as designers and the build run it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TableBytes.h"
#include "engine/assets/TextAsset.h"
#include "tables/LocalModelManager.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs tablec with the arguments, each quoted for the shell.
ToolRun Tablec(const TempFolder& folder, const std::vector<std::string>& args) {
  // The macro is a string literal and joins its neighbours at compile time. An argument must not
  // contain a single quote itself.
  std::string command = "'" BIKERACE_BINARY_DIR "/tools/tablec/tablec'";
  for (const auto& arg : args) command += " '" + arg + "'";
  const fs::path out = folder.Path() / "stdout.txt";
  const fs::path err = folder.Path() / "stderr.txt";
  // Both streams land in the test's folder, so a later run there overwrites them; test data must
  // not use these names.
  command += " >'" + out.string() + "' 2>'" + err.string() + "'";
  ToolRun run;
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, so the macros have to unpack it; -1 means
  // no normal exit.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = folder.Read("stdout.txt");
  run.err = folder.Read("stderr.txt");
  return run;
}

std::vector<fs::path> ShippedTables() {
  std::vector<fs::path> csvs;
  for (const auto& entry : fs::directory_iterator(BIKERACE_SOURCE_DIR "/data/tables"))
    if (entry.path().extension() == ".csv") csvs.push_back(entry.path());
  return csvs;
}

// Binary mode keeps line ends as they are, which the byte comparisons need. A missing file reads
// as empty.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Expects compile and dump to give the same text back, so a shipped CSV must already be in the
// exact form dump writes.
TEST(Tablec, EveryShippedTableRoundTripsAndMatchesTheBuiltResource) {
  const auto csvs = ShippedTables();
  // A fixed count keeps the loop from passing on an empty folder; it changes when a table is added
  // or removed.
  ASSERT_EQ(csvs.size(), 4u);
  for (const fs::path& csv : csvs) {
    SCOPED_TRACE(csv.string());
    TempFolder folder;
    const std::string name = csv.stem().string();
    const std::string bytes = (folder.Path() / (name + ".bytes")).string();
    const std::string back = (folder.Path() / (name + ".csv")).string();
    ToolRun compiled = Tablec(folder, {"compile", csv.string(), bytes});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    ToolRun dumped = Tablec(folder, {"dump", bytes, "--table", name, "-o", back});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(ReadText(back), ReadText(csv));
    // The build compiled the same bytes into the resources the game loads.
    EXPECT_EQ(ReadText(BIKERACE_BINARY_DIR "/resources/LocalModel/" + name + ".bytes"), ReadText(bytes));
  }
}

// Dump must give the input back character for character, so the values are spelled as dump spells
// them, with quotes or milliseconds where they are needed. The rows take in the extremes of the
// integer kinds and dates, a moment just before 1970, negative zero, infinities and not-a-number.
TEST(Tablec, EveryKindRoundTripsExactly) {
  TempFolder folder;
  // One single-byte letter plus 16382 two-byte ones is 1 + 32764 = 32765; two-byte letters alone
  // could not reach an odd total.
  const std::string longText = [] {
    std::string s = "a";
    for (int i = 0; i < 16382; ++i) s += "\xC3\xA9";  // 32765 bytes of UTF-8 in all: the longest string
    return s;
  }();
  const std::string csv =
      "s:short,b:bool,i:int,l:long,d:date,f:float,x:double,t:string\n"
      "-32768,true,-2147483648,-9223372036854775808,0001-01-01 00:00:00,0.1,0.1,\n"
      "32767,false,2147483647,9223372036854775807,9999-12-31 23:59:59.999,-0,1e+300,\"with, comma\"\n"
      "0,false,0,0,1969-12-31 23:59:59.999,inf,-inf,\"say \"\"hi\"\"\"\n"
      "7,true,7,7,1970-01-01 00:00:00,1e+20,nan,\"two\nlines\"\n"
      "1,true,1,1,2024-02-29 12:30:05,3.4028235e+38,5e-324,Δημήτρης 健太 🚲\n"
      "2,false,2,2,1970-01-01 00:00:00,-1.5,2.5," + longText + "\n";
  folder.Write("all.csv", csv);
  const std::string bytes = (folder.Path() / "all.bytes").string();
  ToolRun compiled = Tablec(folder, {"compile", (folder.Path() / "all.csv").string(), bytes});
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  ToolRun dumped = Tablec(folder, {"dump", bytes, "--kinds", "s:short,b:bool,i:int,l:long,d:date,f:float,x:double,t:string"});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.out, csv);
  EXPECT_EQ(dumped.err, "");
}

// Covers a byte order mark, CRLF line ends, spaces around a number, upper-case TRUE, 0 for false,
// needless quotes and a blank line; dump shows the plain form.
TEST(Tablec, AcceptsWhatSpreadsheetsWrite) {
  TempFolder folder;
  // The last hex escape ends at the i because that is no hex digit; a column name starting with a
  // to f would be swallowed by it.
  folder.Write("in.csv", "\xEF\xBB\xBFid:int,ok:bool,name:string\r\n 5 ,TRUE,\"Ann\"\r\n\r\n6,0,Bo\r\n");
  const std::string bytes = (folder.Path() / "in.bytes").string();
  ASSERT_EQ(Tablec(folder, {"compile", (folder.Path() / "in.csv").string(), bytes}).status, 0);
  ToolRun dumped = Tablec(folder, {"dump", bytes, "--kinds", "id:int,ok:bool,name:string"});
  EXPECT_EQ(dumped.out, "id:int,ok:bool,name:string\n5,true,Ann\n6,false,Bo\n");
}

// One rejected input. The name becomes part of the test's name, so it must be unique and free of
// spaces and punctuation.
struct BadCsv {
  const char* name;
  std::string file;
  std::string csv;
  std::string error;  // what stderr starts with, after the file's path
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in BadCsv's
// namespace; failures then show the case name.
void PrintTo(const BadCsv& c, std::ostream* os) { *os << c.name; }

class TablecRejects : public ::testing::TestWithParam<BadCsv> {};

// stderr is compared whole, so a compile may report one error and nothing else. Exit status 1
// marks bad data, and no output file may appear.
TEST_P(TablecRejects, NamingFileLineAndColumnAndWritingNothing) {
  const BadCsv& c = GetParam();
  TempFolder folder;
  folder.Write(c.file, c.csv);
  const std::string input = (folder.Path() / c.file).string();
  const fs::path output = folder.Path() / "out.bytes";
  ToolRun run = Tablec(folder, {"compile", input, output.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, input + c.error + "\n");
  EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Csv, TablecRejects,
    ::testing::Values(
        BadCsv{"TooManyFields", "t.csv", "id:int,name:string\n1,Ann\n2,Bo,extra\n",
               ":3: column 3: 3 fields where the header has 2"},
        BadCsv{"TooFewFields", "t.csv", "id:int,name:string\n1\n", ":2: column 2 (name): 1 fields where the header has 2"},
        BadCsv{"NotANumber", "t.csv", "id:int,name:string\n1,Ann\nx1,Bo\n",
               ":3: column 1 (id:int): \"x1\" is not a 32-bit integer"},
        BadCsv{"EmptyNumber", "t.csv", "id:int,name:string\n,Ann\n", ":2: column 1 (id:int): \"\" is not a 32-bit integer"},
        BadCsv{"ShortOutOfRange", "t.csv", "v:short\n32768\n",
               ":2: column 1 (v:short): \"32768\" is out of range for a 16-bit integer (-32768 to 32767)"},
        BadCsv{"FloatTwoPoints", "t.csv", "v:float\n1.5.2\n", ":2: column 1 (v:float): \"1.5.2\" is not a 32-bit float"},
        BadCsv{"FloatTooLarge", "t.csv", "v:float\n1e39\n",
               ":2: column 1 (v:float): \"1e39\" is out of range for a 32-bit float"},
        BadCsv{"NotABool", "t.csv", "v:bool\nyes\n",
               ":2: column 1 (v:bool): \"yes\" is not a boolean (true, false, 1 or 0)"},
        BadCsv{"NoSuchDay", "t.csv", "v:date\n2023-02-29\n",
               ":2: column 1 (v:date): \"2023-02-29\" is no date of the years 1 to 9999"},
        BadCsv{"YearZero", "t.csv", "v:date\n0000-01-01\n",
               ":2: column 1 (v:date): \"0000-01-01\" is no date of the years 1 to 9999"},
        BadCsv{"StringTooLong", "t.csv",
               "id:int,name:string\n1,\"" + [] {
                 std::string s;
                 // 16383 two-byte letters make 32766 bytes, one past the length that
                 // EveryKindRoundTripsExactly accepts.
                 for (int i = 0; i < 16383; ++i) s += "\xC3\xA9";
                 return s;
               }() + "\"\n",
               ":2: column 2 (name:string): text of 32766 bytes is longer than the 32765 bytes of UTF-8 a string "
               "can hold"},
        BadCsv{"NotUtf8", "t.csv", "id:int,name:string\n1,Bj\xF6rn\n",
               ":2: column 2 (name:string): text is not valid UTF-8 (byte 3 of the field)"},
        BadCsv{"OpenQuote", "t.csv", "id:int,name:string\n1,\"Ann\n2,Bo\n", ":2: column 2: quoted field is never closed"},
        BadCsv{"StrayQuote", "t.csv", "id:int,name:string\n1,An\"n\n",
               ":2: column 2: quote inside an unquoted field (quote the whole field and double the quote)"},
        BadCsv{"TextAfterQuote", "t.csv", "id:int,name:string\n1,\"Ann\"x\n",
               ":2: column 2: text after the closing quote of a quoted field"},
        // The line counts the break inside the quoted field of the row before.
        BadCsv{"LineAfterMultilineField", "t.csv", "id:int,name:string\n1,\"two\nlines\"\nx,Bo\n",
               ":4: column 1 (id:int): \"x\" is not a 32-bit integer"},
        BadCsv{"UnknownKind", "t.csv", "id:integer\n",
               ":1: column 1: unknown kind \"integer\" (kinds: short, bool, int, long, date, float, double, string)"},
        BadCsv{"NoKind", "t.csv", "id:int,name\n", ":1: column 2: header field \"name\" is not name:kind"},
        BadCsv{"DuplicateColumn", "t.csv", "id:int,id:string\n", ":1: column 2 (id): a second column of that name"},
        BadCsv{"NoHeader", "t.csv", "", ":1: no header row (it names the columns, e.g. id:int,name:string)"},
        BadCsv{"GameTableWithWrongHeader", "Names_table.csv", "id:int,nom:string\n1,Ann\n",
               ":1: the header of Names_table must be id:int,name:string (found id:int,nom:string)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second compile fails but is aimed at an existing output. Truncating the output before
// checking the input would lose the earlier bytes.
TEST(Tablec, FailedCompileKeepsThePreviousOutput) {
  TempFolder folder;
  folder.Write("t.csv", "id:int\n1\n");
  const std::string output = (folder.Path() / "t.bytes").string();
  ASSERT_EQ(Tablec(folder, {"compile", (folder.Path() / "t.csv").string(), output}).status, 0);
  const std::string before = folder.Read("t.bytes");
  folder.Write("t.csv", "id:int\nbad\n");
  EXPECT_EQ(Tablec(folder, {"compile", (folder.Path() / "t.csv").string(), output}).status, 1);
  EXPECT_EQ(folder.Read("t.bytes"), before);
}

// After the 4-byte count the rows take 11, 10 and 10 bytes, so they start at 4, 15 and 25 and end
// at 35. Cutting one byte leaves 34, and the third row no longer fits.
TEST(Tablec, DumpOfADamagedFileKeepsTheRowsBeforeTheDamage) {
  TempFolder folder;
  const auto whole = TableBytes().Int(3).NameRow(1, "Ann").NameRow(2, "Bo").NameRow(3, "Cy").Bytes();
  // The file name matters: dump gets no --table or --kinds here and has to take the layout from
  // the name.
  folder.Write("Names_table.bytes", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1));
  ToolRun run = Tablec(folder, {"dump", (folder.Path() / "Names_table.bytes").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "id:int,name:string\n1,Ann\n2,Bo\n");
  EXPECT_THAT(run.err, HasSubstr("Names_table.bytes: row 3 of 3 at byte 25 runs past the end of the data (34 bytes)"));
}

// The file is 4 + 11 = 15 bytes. Read as an id alone, the record takes its 2-byte length and
// 4-byte id and ends at 10, leaving the name's 2 length bytes and 3 letters: a warning, not a
// failure.
TEST(Tablec, DumpWarnsWhenTheLayoutLeavesBytesOver) {
  TempFolder folder;
  folder.Write("x.bytes", TableBytes().Int(1).NameRow(1, "Ann").Bytes());
  ToolRun run = Tablec(folder, {"dump", (folder.Path() / "x.bytes").string(), "--kinds", "id:int"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "id:int\n1\n");
  EXPECT_THAT(run.err, HasSubstr("5 bytes follow the last record"));
}

// Without a usable layout dump exits with 2, as opposed to the 1 used for bad data. With a table
// named, a row count of zero still prints the header.
TEST(Tablec, DumpNeedsALayout) {
  TempFolder folder;
  folder.Write("x.bytes", TableBytes().Int(0).Bytes());
  EXPECT_EQ(Tablec(folder, {"dump", (folder.Path() / "x.bytes").string()}).status, 2);
  EXPECT_EQ(Tablec(folder, {"dump", (folder.Path() / "x.bytes").string(), "--kinds", "id:integer"}).status, 2);
  EXPECT_EQ(Tablec(folder, {"dump", (folder.Path() / "x.bytes").string(), "--table", "Names_table"}).out,
            "id:int,name:string\n");
}

// The shipped data as the game reads it, from the build's resources.
TEST(ShippedTables, HoldWhatTheGameNeeds) {
  LocalModelManager manager;
  const auto& names = manager.GetNames_tableModelInstance().GetAllElements();
  ASSERT_GE(names.size(), 40u);
  std::set<int> ids;
  std::set<std::string> texts;
  bool nonAscii = false;
  for (const auto& row : names) {
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_FALSE(row.name.empty());
    texts.insert(row.name);
    // unsigned char matters: where plain char is signed, bytes from 0x80 up are negative and the
    // comparison would never be true.
    for (unsigned char c : row.name) nonAscii |= c >= 0x80;
  }
  EXPECT_TRUE(nonAscii);
  EXPECT_EQ(texts.size(), names.size());  // opponents must look different from each other

  // Level titles and text keys point at rows of the language table.
  const auto& language = manager.GetLanguage_languagetableModelInstance();
  for (const auto& level : manager.GetLevels_tableModelInstance().GetAllElements()) {
    const Language_languagetable* title = language.GetElementById(level.titleName);
    ASSERT_NE(title, nullptr) << level.id;
    EXPECT_FALSE(title->english.empty());
  }
  const auto& strings = manager.GetLocalString_LocalStringModelInstance().GetAllElements();
  ASSERT_FALSE(strings.empty());
  for (const auto& text : strings) {
    std::size_t start = 0;
    // With "12,7" the loop reads 12, moves start to 3, reads 7 up to the end and stops at start 5.
    // Because start may equal the size, empty keys or a trailing comma reach std::stoi with no
    // digits, which throws and fails the test.
    while (start <= text.keys.size()) {
      const std::size_t comma = std::min(text.keys.find(',', start), text.keys.size());
      EXPECT_NE(language.GetElementById(std::stoi(text.keys.substr(start, comma - start))), nullptr) << text.id;
      start = comma + 1;
    }
  }
  // Pointers avoid copying twelve strings per row. A language column added to the table must also
  // join this list to be checked.
  for (const auto& row : language.GetAllElements())
    for (const std::string* text : {&row.english, &row.spanish, &row.chinesesimplified, &row.chinesetraditional,
                                    &row.japanese, &row.french, &row.german, &row.italian, &row.dutch, &row.russian,
                                    &row.arabic, &row.korean})
      EXPECT_FALSE(text->empty()) << row.id;
}

}  // namespace
