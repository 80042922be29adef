/*
 * Checks the PlayerPrefs key-value store against a real folder on disk: what survives a restart,
 * how damaged or special files are moved aside, and what remains when a save fails or its process
 * is killed. PlayerPrefs is static state, so the fixture points it at a fresh temporary folder
 * before each test. Pointing it there again drops the values in memory and stands for a new run of
 * the game. Cases that need another process, user or resource limit run in forked children, which
 * report through a pipe as text, since a gtest failure recorded in a child would not reach the
 * parent. The log is part of the contract, so many tests also check the number and wording of
 * messages.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"
#include "engine/log/LogRecorder.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::LogRecorder;
using engine::PlayerPrefs;

// Reads in binary, so the bytes compare exactly. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces any earlier content. The stream is closed on return, so the bytes have left its buffer
// before PlayerPrefs is asked to load them.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Directory iteration has no defined order, so the names are sorted to let tests compare the whole
// listing with one vector. Subfolders are listed too.
std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Matches on the last extension only, so "prefs.json.<time>.corrupt" counts whatever the time is.
// The entry's type is not looked at, so a folder, FIFO or link moved aside is found as well.
std::vector<fs::path> CorruptFiles(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().extension() == ".corrupt") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// rfind with position 0 can match only at the very start, which makes it a prefix test.
bool HasTemporaries(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.path().filename().string().rfind("prefs.json.tmp.", 0) == 0) return true;
  return false;
}

// Comparing with == would take -0.0f and 0.0f as equal; comparing the bytes tells them apart.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reports of a forked child: empty means every check passed.
constexpr const char* kSkipped = "skipped";

// Runs body in a forked child and returns its report; a child that dies reports that.
std::string RunInChild(const std::function<std::string()>& body) {
  // fds[0] is the read end, kept by the parent, and fds[1] the write end, kept by the child.
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  // The child leaves through _exit, so it never returns into the test runner: TearDown does not
  // run there and cannot delete the folder the parent still uses.
  if (pid == 0) {
    ::close(fds[0]);
    // body works on a copy of the parent's memory. What it does to PlayerPrefs stays in the child;
    // only files and this report come back.
    const std::string report = body();
    std::size_t done = 0;
    // write may take just part of a long report, so it is repeated from where the last call
    // stopped.
    while (done < report.size()) {
      const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[4096];
  // The parent has closed its own write end, so read returns 0 once the child is gone. Reading
  // comes before waitpid because a report larger than the pipe's buffer would otherwise leave the
  // child blocked in write and the parent waiting for it.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A crash, a signal or a non-zero exit makes the report non-empty, even if the child had sent
  // nothing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child died)";
  return report;
}

// The result serves as both user and group id; 65534 stands in when the system has no such
// account.
uid_t NobodyUid() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// Root writes through any permission bits, so a read-only folder only bites an ordinary user:
// the child drops to "nobody", who owns the folder (see HandOver) but may not write in it.
bool DropRoot() {
  // An ordinary user is already bound by permission bits, so there is nothing to drop and the test
  // can go on.
  if (::geteuid() != 0) return true;
  const uid_t uid = NobodyUid();
  // The order matters: once the user id has changed, the process may no longer change its groups.
  // Real, effective and saved ids are all set, so root cannot be taken back. If any step fails the
  // result is false and the callers skip their test.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
         ::setresuid(uid, uid, uid) == 0;
}

// Only a file's owner or root may change its mode. Handing the folder to "nobody" lets the child
// make it writable again after it has dropped root. Without root this does nothing, as the user
// owns the folder already.
void HandOver(const fs::path& directory) {
  if (::geteuid() != 0) return;
  const uid_t uid = NobodyUid();
  (void)::chown(directory.c_str(), uid, uid);
  // The recursive walk covers what is inside the folder but not the folder itself, hence the
  // separate chown before it.
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    (void)::chown(entry.path().c_str(), uid, uid);
}

class PlayerPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and pattern
    // holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "bikerace-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    // mkdtemp creates the folder with mode 0700; this makes it 0755, so other users can list and
    // enter it but not write.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    PlayerPrefs::SetStorageDirectory(m_dir);
  }

  void TearDown() override {
    // A test may have left the folder read-only, and its files could then not be removed, so the
    // owner's rights are restored first. With the error code given, a failed cleanup does not
    // throw.
    std::error_code ec;
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_dir, ec);
  }

  // What the next run of the game sees: nothing in memory, only the file.
  void Restart() { PlayerPrefs::SetStorageDirectory(m_dir); }

  fs::path File() const { return m_dir / "prefs.json"; }

  // Taking away the owner's write bit is enough, because SetUp gave none to group or others.
  // Existing files can still be read, but no file can be created or renamed in the folder.
  void MakeReadOnly() { fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::remove); }

  fs::path m_dir;
};

TEST_F(PlayerPrefsTest, ValuesWrittenByOneRunAreReadByTheNext) {
  // The explicit length keeps the text behind the null character: 6 + 1 + 5 = 12 bytes. Without it
  // the string would end at "before".
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"PlayerName", "Жанна Снежкова"},
      {"名前", "雪の自転車 🚲"},
      {"Empty", ""},
      {"Escapes", "quote \" backslash \\ newline \n tab \t"},
      {"Nul", std::string("before\0after", 12)},
  };
  const std::vector<std::pair<std::string, int>> ints = {
      {"Zero", 0}, {"Minus", -1}, {"Min", std::numeric_limits<int>::min()},
      {"Max", std::numeric_limits<int>::max()}};
  // These are values that a plain JSON number loses or cannot express: JSON has no infinity or
  // NaN, and the sign of zero and the smallest denormal vanish easily in conversion.
  const std::vector<std::pair<std::string, float>> floats = {
      {"Tenth", 0.1f},
      {"NegativeZero", -0.0f},
      {"Denormal", std::numeric_limits<float>::denorm_min()},
      {"Largest", std::numeric_limits<float>::max()},
      {"Infinity", std::numeric_limits<float>::infinity()},
      {"MinusInfinity", -std::numeric_limits<float>::infinity()},
      {"NaN", std::numeric_limits<float>::quiet_NaN()},
  };

  // The values are written by another process, so only the file can carry them across.
  const std::string report = RunInChild([&] {
    Restart();
    for (const auto& [key, value] : strings) PlayerPrefs::SetString(key, value);
    for (const auto& [key, value] : ints) PlayerPrefs::SetInt(key, value);
    for (const auto& [key, value] : floats) PlayerPrefs::SetFloat(key, value);
    // A key set and then deleted in the same run must be absent from the file, not just from
    // memory.
    PlayerPrefs::SetString("Dropped", "gone");
    PlayerPrefs::DeleteKey("Dropped");
    return std::string();
  });
  ASSERT_EQ(report, "");

  Restart();
  // The defaults "?" and 7 differ from every stored value, so a lost key cannot pass as a match.
  // An empty default would hide the loss of "Empty".
  for (const auto& [key, value] : strings) EXPECT_EQ(PlayerPrefs::GetString(key, "?"), value) << key;
  for (const auto& [key, value] : ints) EXPECT_EQ(PlayerPrefs::GetInt(key, 7), value) << key;
  for (const auto& [key, value] : floats) {
    const float got = PlayerPrefs::GetFloat(key, 7.0f);
    // NaN is unequal even to itself and its exact bits are not required to survive; every other
    // value must come back bit for bit.
    EXPECT_TRUE(std::isnan(value) ? std::isnan(got) : SameBits(got, value)) << key << " " << got;
  }
  EXPECT_FALSE(PlayerPrefs::HasKey("Dropped"));

  // A person or a tool can read the file: versioned JSON with the text as UTF-8, not escaped.
  const std::string bytes = ReadBytes(File());
  EXPECT_THAT(bytes, ::testing::HasSubstr("Жанна Снежкова"));
  const nlohmann::json root = nlohmann::json::parse(bytes);
  EXPECT_EQ(root["version"], 1);
  EXPECT_EQ(root["entries"]["PlayerName"]["type"], "string");
  EXPECT_EQ(root["entries"]["Max"]["type"], "int");
  EXPECT_EQ(root["entries"]["Tenth"]["type"], "float");
}

TEST_F(PlayerPrefsTest, MemoryOnlyValuesNeitherSeeNorTouchTheFile) {
  PlayerPrefs::SetString("PlayerName", "Saved");
  const std::string saved = ReadBytes(File());
  const std::vector<std::string> before = Names(m_dir);

  // From here the value saved above is out of sight, so the lookup gives the default although the
  // file still holds it.
  PlayerPrefs::UseMemoryOnly();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName", "none"), "none");
  PlayerPrefs::SetString("PlayerName", "Racer");
  PlayerPrefs::SetInt("Races", 3);
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Racer");
  EXPECT_EQ(PlayerPrefs::GetInt("Races"), 3);
  // Save reports success with no file to write to, so callers need no special case for this mode.
  EXPECT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("Races"));
  EXPECT_EQ(ReadBytes(File()), saved);
  EXPECT_EQ(Names(m_dir), before);

  // Setting a directory ends the memory-only mode, and the saved name shows again, untouched by
  // the DeleteAll above.
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Saved");
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneTypedValueAndGettersOfOtherTypesSeeTheirDefault) {
  EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
  EXPECT_EQ(PlayerPrefs::GetInt("Level", 4), 4);
  EXPECT_EQ(PlayerPrefs::GetString("Level"), "");
  EXPECT_FALSE(fs::exists(File())) << "reading alone creates no file";

  PlayerPrefs::SetInt("Level", 3);
  EXPECT_TRUE(PlayerPrefs::HasKey("Level"));
  // The stored int is not converted: a getter of another type returns its default, as if the key
  // were missing, while HasKey still says true.
  EXPECT_EQ(PlayerPrefs::GetString("Level", "none"), "none");
  EXPECT_EQ(PlayerPrefs::GetFloat("Level", 2.5f), 2.5f);

  // Setting another type replaces the value instead of keeping one per type, so the int is gone.
  PlayerPrefs::SetString("Level", "three");
  EXPECT_EQ(PlayerPrefs::GetInt("Level", -1), -1);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("Level"), "three");

  PlayerPrefs::SetFloat("Volume", 0.5f);
  PlayerPrefs::DeleteKey("Level");
  EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
  EXPECT_TRUE(PlayerPrefs::HasKey("Volume"));
  PlayerPrefs::DeleteAll();
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Volume"));
  EXPECT_TRUE(PlayerPrefs::Save());
  // After DeleteAll the folder still has its prefs.json, and no temporary file stays beside it.
  EXPECT_EQ(Names(m_dir), std::vector<std::string>{"prefs.json"});
}

TEST_F(PlayerPrefsTest, TextThatIsNotUtf8IsRefusedAndTheStoredValueKept) {
  PlayerPrefs::SetString("PlayerName", "Ada");
  LogRecorder rec;
  // The bytes 0xff and 0xfe cannot occur in UTF-8 at all. The key below holds 0xc0 0xaf, an
  // overlong form of "/", which a careless decoder would accept. A refused value is reported with
  // its key's name, while a refused key is not quoted.
  PlayerPrefs::SetString("PlayerName", "bad \xff\xfe byte");
  PlayerPrefs::SetString("Overlong \xc0\xaf", "x");
  EXPECT_EQ(rec.Texts(LogLevel::Error),
            (std::vector<std::string>{
                "PlayerPrefs: the value for \"PlayerName\" is not valid UTF-8; not stored",
                "PlayerPrefs: a key is not valid UTF-8; not stored"}));
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Ada");
}

// One damaged content for prefs.json. The name also becomes the case's folder name, so it must be
// unique and hold no slash.
struct DamagedFile {
  const char* name;
  std::string bytes;
};

// A correct beginning that leaves the entries object open. A case appends its entry and closes
// with "}}}": one brace for the entry, one for entries and one for the whole file.
const std::string kValid =
    R"({"format": "bikerace player preferences", "version": 1, "entries": {)";

// kValid must stay above this table, since objects in one file are initialised in the order they
// are defined. The first case needs its length, 5 bytes plus 8 characters, as it starts with a
// null. 4294967296 is 2^32 and would become 0 if cut to 32 bits; 1e300 fits a double but not a
// float. The deep nesting would overflow the stack of code that recurses once per level, and the
// last key decodes to a control character that must not reach the log as it is.
const DamagedFile kDamagedFiles[] = {
    {"binary garbage", std::string("\x00\x01\x02\xff\xfe garbage", 13)},
    {"empty file", ""},
    {"cut off mid-write", kValid + R"("PlayerName": {"type": "string", "value": "Ad)"},
    {"JSON array", "[1, 2, 3]"},
    {"another program's JSON", R"({"version": 1, "entries": {}})"},
    {"no version", R"({"format": "bikerace player preferences", "entries": {}})"},
    {"newer version", R"({"format": "bikerace player preferences", "version": 2, "entries": {}})"},
    {"entries not an object", R"({"format": "bikerace player preferences", "version": 1, "entries": []})"},
    {"string holding a number", kValid + R"("PlayerName": {"type": "string", "value": 5}}})"},
    {"int out of range", kValid + R"("Coins": {"type": "int", "value": 4294967296}}})"},
    {"int holding a fraction", kValid + R"("Coins": {"type": "int", "value": 1.5}}})"},
    {"float out of range", kValid + R"("Volume": {"type": "float", "value": 1e300}}})"},
    {"unknown type", kValid + R"("Volume": {"type": "double", "value": 1}}})"},
    {"type nested a million deep",
     kValid + R"("Volume": {"type": )" + std::string(1000000, '[') + std::string(1000000, ']') + R"(, "value": 1}}})"},
    {"entry without a value", kValid + R"("Volume": {"type": "float"}}})"},
    {"invalid UTF-8 in a string", kValid + "\"PlayerName\": {\"type\": \"string\", \"value\": \"\xff\"}}}"},
    {"terminal escape in a key", kValid + R"("Vol\u001b[2Jume": {"type": "double", "value": 1}}})"},
};

// One bad entry spoils the file: keeping the rest and rewriting would drop it silently.
TEST_F(PlayerPrefsTest, DamagedFileIsMovedAsideWithAWarningAndDefaultsAreUsed) {
  for (const DamagedFile& damaged : kDamagedFiles) {
    SCOPED_TRACE(damaged.name);
    const fs::path directory = m_dir / damaged.name;
    fs::create_directories(directory);
    WriteBytes(directory / "prefs.json", damaged.bytes);
    PlayerPrefs::SetStorageDirectory(directory);

    LogRecorder rec;
    // The file is loaded at the first access, not when the directory is set, so this read is what
    // moves the file aside and logs.
    EXPECT_EQ(PlayerPrefs::GetString("PlayerName", "default"), "default");
    const std::vector<fs::path> aside = CorruptFiles(directory);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), damaged.bytes);
    // The name carries date, time and milliseconds, as 8, 6 and 3 digits.
    EXPECT_THAT(aside[0].filename().string(),
                ::testing::MatchesRegex("prefs\\.json\\.[0-9]{8}T[0-9]{6}\\.[0-9]{3}Z\\.corrupt"));
    const std::vector<std::string> warnings = rec.Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The reason in the brackets differs from case to case, so only the text before and after it
    // is compared.
    EXPECT_THAT(warnings[0], ::testing::StartsWith("PlayerPrefs: " + (directory / "prefs.json").string() +
                                                   " is unreadable ("));
    EXPECT_THAT(warnings[0],
                ::testing::EndsWith("); moved it to " + aside[0].string() + " and using defaults"));
    // What the file held is quoted escaped: no raw byte of it reaches the log.
    EXPECT_TRUE(engine::Utf8::IsValid(warnings[0])) << warnings[0];
    // Where char is signed, the bytes of non-ASCII text are negative and would count as below
    // 0x20; c >= 0 leaves them out.
    EXPECT_EQ(std::count_if(warnings[0].begin(), warnings[0].end(), [](char c) { return c >= 0 && c < 0x20; }), 0)
        << warnings[0];
    EXPECT_TRUE(rec.Texts(LogLevel::Error).empty());

    // The game goes on: the next change writes a fresh file and leaves the damaged one alone.
    PlayerPrefs::SetString("PlayerName", "Ada");
    // Setting the directory again forgets the values in memory, so the name below must come from
    // the new file.
    PlayerPrefs::SetStorageDirectory(directory);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Ada");
    EXPECT_EQ(ReadBytes(aside[0]), damaged.bytes);
  }
}

TEST_F(PlayerPrefsTest, EveryDamagedFileIsKeptEvenWithinTheSameMillisecond) {
  // The names of moved files are only exact to the millisecond, so files damaged in quick
  // succession can ask for the same one. Each has its own content, which shows whether one was
  // renamed over another.
  for (const char* bytes : {"first {", "second {", "third {"}) {
    WriteBytes(File(), bytes);
    Restart();
    // This lookup triggers the load. Without it the next round would overwrite the file before it
    // had been moved aside.
    EXPECT_FALSE(PlayerPrefs::HasKey("PlayerName"));
  }
  std::vector<std::string> kept;
  for (const fs::path& aside : CorruptFiles(m_dir)) kept.push_back(ReadBytes(aside));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first {", "second {", "third {"}));
}

TEST_F(PlayerPrefsTest, AFolderWhereTheFileShouldBeIsMovedAsideToo) {
  // The folder has something in it, so deleting it as if it were a file would fail; a rename moves
  // it with its content.
  fs::create_directories(File() / "inside");
  LogRecorder rec;
  EXPECT_EQ(PlayerPrefs::GetInt("Coins", 9), 9);
  ASSERT_EQ(CorruptFiles(m_dir).size(), 1u);
  EXPECT_TRUE(fs::exists(CorruptFiles(m_dir)[0] / "inside"));
  EXPECT_EQ(rec.Texts(LogLevel::Warning).size(), 1u);
  PlayerPrefs::SetInt("Coins", 10);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 10);
}

TEST_F(PlayerPrefsTest, ReadOnlyFolderKeepsTheOldFileAndTheNewValueInMemory) {
  PlayerPrefs::SetString("PlayerName", "Old");
  const std::string before = ReadBytes(File());
  HandOver(m_dir);
  MakeReadOnly();

  const std::string report = RunInChild([&]() -> std::string {
    if (!DropRoot()) return kSkipped;
    // Forgets what was inherited through fork, so the old value has to be read from the file with
    // the lowered rights.
    Restart();
    if (PlayerPrefs::GetString("PlayerName") != "Old") return "old value not read";
    LogRecorder rec;
    PlayerPrefs::SetString("PlayerName", "New");
    const std::vector<std::string> errors = rec.Texts(LogLevel::Error);
    const std::string expectedStart = "PlayerPrefs: could not save " + File().string() + " (";
    if (errors.size() != 1 || errors[0].rfind(expectedStart, 0) != 0)
      return "expected one save error, got " + std::to_string(errors.size());
    if (PlayerPrefs::GetString("PlayerName") != "New") return "new value lost from memory";
    // The failed change is still pending: Save tries again and has to report that it failed again.
    if (PlayerPrefs::Save()) return "Save claimed success in a read-only folder";
    if (ReadBytes(File()) != before) return "old file changed";
    if (HasTemporaries(m_dir)) return "temporary file left behind";
    // Once the folder is writable again, Save brings the file up to date.
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::add);
    // No value is set again here. Save alone must write the one that so far existed only in
    // memory.
    if (!PlayerPrefs::Save()) return "Save failed after the folder became writable";
    return "";
  });
  // The skip is declared in the parent, because the child can only send back text.
  if (report == kSkipped) GTEST_SKIP() << "cannot drop root to test a read-only folder";
  EXPECT_EQ(report, "");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "New");
}

TEST_F(PlayerPrefsTest, DamagedFileThatCannotBeMovedAsideIsNeverWrittenOver) {
  WriteBytes(File(), "{ damaged");
  HandOver(m_dir);
  MakeReadOnly();

  const std::string report = RunInChild([&]() -> std::string {
    if (!DropRoot()) return kSkipped;
    Restart();
    LogRecorder rec;
    if (PlayerPrefs::GetString("PlayerName", "default") != "default") return "defaults not used";
    PlayerPrefs::SetString("PlayerName", "Ada");
    if (PlayerPrefs::GetString("PlayerName") != "Ada") return "value lost from memory";
    const std::vector<std::string> errors = rec.Texts(LogLevel::Error);
    // The first error comes from the load, which could not move the file, and the second from the
    // save, which must then refuse to write. The reads in between add none.
    if (errors.size() != 2) return "expected two errors, got " + std::to_string(errors.size());
    if (errors[0].find("could not be moved aside") == std::string::npos ||
        errors[0].find("leaving the file untouched") == std::string::npos)
      return "load error: " + errors[0];
    if (errors[1].rfind("PlayerPrefs: could not save " + File().string(), 0) != 0)
      return "save error: " + errors[1];
    if (ReadBytes(File()) != "{ damaged" || !CorruptFiles(m_dir).empty())
      return "damaged file touched";

    // Once the folder is writable, the next change first moves the damaged file aside.
    fs::permissions(m_dir, fs::perms::owner_write, fs::perm_options::add);
    // One change does two things in order: it moves the damaged file aside, which gives the single
    // warning, and then saves a fresh one.
    PlayerPrefs::SetString("PlayerName", "Bea");
    if (rec.Texts(LogLevel::Warning).size() != 1) return "no warning when moved aside";
    return "";
  });
  if (report == kSkipped) GTEST_SKIP() << "cannot drop root to test a read-only folder";
  EXPECT_EQ(report, "");
  ASSERT_EQ(CorruptFiles(m_dir).size(), 1u);
  EXPECT_EQ(ReadBytes(CorruptFiles(m_dir)[0]), "{ damaged");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Bea");
}

// A file-size limit fails the write part-way, as a full disk does, for root as well.
TEST_F(PlayerPrefsTest, FullDiskKeepsTheOldFileAndSaveRetriesLater) {
  PlayerPrefs::SetString("PlayerName", "Old");
  const std::string before = ReadBytes(File());
  // 64 KiB is well over the 4096-byte limit set below but under the store's own cap of 1048576
  // bytes, so the limit is the only cause of failure.
  const std::string big(64 * 1024, 'x');

  const std::string report = RunInChild([&]() -> std::string {
    ::signal(SIGXFSZ, SIG_IGN);
    // Going over the limit raises SIGXFSZ, which kills a process by default. As it is ignored,
    // write fails with an error instead, which the store can handle.
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    // Only the soft limit is lowered. A process may raise that back up to its hard limit without
    // privileges, which the later retry depends on.
    rlimit small = original;
    small.rlim_cur = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) return "setrlimit failed";
    Restart();
    LogRecorder rec;
    PlayerPrefs::SetString("PlayerName", big);
    if (rec.Texts(LogLevel::Error).size() != 1) return "no save error";
    // This is the system's text for EFBIG, the error of a write beyond the limit.
    if (rec.Texts(LogLevel::Error)[0].find("File too large") == std::string::npos)
      return "error does not say why: " + rec.Texts(LogLevel::Error)[0];
    if (PlayerPrefs::GetString("PlayerName") != big) return "value lost from memory";
    if (ReadBytes(File()) != before) return "old file changed";
    if (HasTemporaries(m_dir)) return "temporary file left behind";
    ::setrlimit(RLIMIT_FSIZE, &original);
    if (!PlayerPrefs::Save()) return "Save failed with room again";
    return "";
  });
  EXPECT_EQ(report, "");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), big);
}

// Builds at least 32 KiB that depend only on index. It starts with "#index:", so a reader can tell
// which payload it holds, and the index recurs all through the text, so a mix of two payloads
// differs from both.
std::string Payload(int index) {
  std::string text = "#" + std::to_string(index) + ":";
  while (text.size() < 32 * 1024) text += "Жанна 🚲 " + std::to_string(index) + " ";
  return text;
}

// A child writes new values as fast as it can and is killed at random moments. Before each
// write it announces the index it is about to write, so after the kill the file must hold
// exactly the last announced value or the one before it, and must always parse.
TEST_F(PlayerPrefsTest, KilledWriterAlwaysLeavesTheOldOrTheNewFile) {
  // Gives the first round a known good file, matching committed = 0.
  PlayerPrefs::SetString("Payload", Payload(0));
  // The seed is fixed, but the delays also depend on measured times and on scheduling, so the
  // rounds differ between runs.
  std::mt19937 chance(20240601);
  int committed = 0;
  int killedMidWrite = 0;
  int advanced = 0;
  constexpr int kRounds = 150;

  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      engine::Log::SetLevel(LogLevel::Off);
      Restart();
      const int start = committed;
      for (int next = start + 1; next < start + 1000000; ++next) {
        // A write this small to a pipe is not split, so the parent never gets half a number. If
        // the file holds 7 and the child announces 8, saves it and announces 9, a kill leaves 8 or
        // 9 in the file.
        if (::write(fds[1], &next, sizeof next) != sizeof next) ::_exit(2);
        PlayerPrefs::SetString("Payload", Payload(next));
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    int announced = committed;
    bool any = false;
    // The kill lands at a random moment within about one write, timed from the child's first
    // completed write: a fixed window would miss every write on a slow (sanitizer) build.
    const auto readAnnouncement = [&] {
      int value = 0;
      if (::read(fds[0], &value, sizeof value) != sizeof value) return false;
      announced = value;
      any = true;
      return true;
    };
    const auto before = std::chrono::steady_clock::now();
    // The second announcement arrives only when the first SetString has returned, so the time
    // since before covers one write plus the child's start. The delay is drawn from 0 to one and a
    // half times that, and the upper end is at least 50: 2000 microseconds give 0 to 3000.
    if (readAnnouncement() && readAnnouncement()) {
      const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - before);
      std::uniform_int_distribution<long> delay(0, std::max<long>(50, 3 * oneWrite.count() / 2));
      ::usleep(static_cast<useconds_t>(delay(chance)));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child is dead and its end of the pipe closed, so this empties the pipe and stops. The
    // last number read is the last one announced.
    for (int value; ::read(fds[0], &value, sizeof value) == sizeof value;) {
      announced = value;
      any = true;
    }
    ::close(fds[0]);

    // A temporary file here means that a writer died after creating it and before renaming it into
    // place.
    if (HasTemporaries(m_dir)) ++killedMidWrite;
    const std::string bytes = ReadBytes(File());
    nlohmann::json root;
    ASSERT_NO_THROW(root = nlohmann::json::parse(bytes)) << "round " << round;
    const std::string payload = root["entries"]["Payload"]["value"];
    // Skips the "#"; stoi then stops at the colon, so "#12:" gives 12. Building payload 12 anew
    // and comparing it whole shows that nothing was cut or mixed.
    const int held = std::stoi(payload.substr(1));
    ASSERT_EQ(payload, Payload(held)) << "round " << round;
    // With nothing announced the child was killed before it began a write, so the file must be the
    // one from the round before.
    if (any)
      ASSERT_TRUE(held == announced || held == announced - 1)
          << "round " << round << ": file holds " << held << ", last announced " << announced;
    else
      ASSERT_EQ(held, committed) << "round " << round;
    if (held > committed) ++advanced;
    committed = held;
  }
  RecordProperty("killed_mid_write", killedMidWrite);
  // These two checks keep the test from passing for nothing: some kills must land inside a write,
  // and more than 150 / 4 = 37 rounds must move the file forward.
  EXPECT_GT(killedMidWrite, 0) << "no kill landed inside a write; the test proved nothing";
  EXPECT_GT(advanced, kRounds / 4) << "the writer hardly ever got a write through";

  // The next run reads the last value and clears what the killed writers left behind.
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("Payload"), Payload(committed));
  // One ordinary save must leave prefs.json alone in the folder, with the killed writers'
  // leftovers gone.
  PlayerPrefs::SetInt("Runs", 1);
  EXPECT_EQ(Names(m_dir), std::vector<std::string>{"prefs.json"});
}

// Several games at once, each reloading (which clears leftover temporaries) and saving as fast as
// it can: no game may remove a temporary file another one is about to rename into place.
TEST_F(PlayerPrefsTest, GamesRunningAtOnceNeverLoseEachOthersSaves) {
  // All the games write the same file. What is checked is that their saves succeed and that the
  // final file parses; which keys end up in it is not looked at.
  constexpr int kGames = 4;
  constexpr int kSaves = 60;
  std::vector<std::pair<pid_t, int>> games;  // pid, read end of its report pipe
  for (int game = 0; game < kGames; ++game) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      std::string report;
      {
        LogRecorder rec;
        for (int save = 0; save < kSaves; ++save) {
          Restart();  // a fresh start: the load clears temporaries left by dead writers
          PlayerPrefs::SetInt("Game" + std::to_string(game), save);
        }
        // If another game removed this one's temporary file, the rename would fail and show up
        // here as an error.
        const std::vector<std::string> errors = rec.Texts(LogLevel::Error);
        if (!errors.empty())
          report = "game " + std::to_string(game) + ": " + std::to_string(errors.size()) + " saves failed, first: " + errors[0];
      }
      (void)!::write(fds[1], report.data(), report.size());
      ::_exit(0);
    }
    ::close(fds[1]);
    games.emplace_back(pid, fds[0]);
  }
  // Reports are collected only after every child has been started, so the games really overlap.
  // Reading to the end of a pipe waits for its game to finish.
  for (const auto& [pid, fd] : games) {
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    ::close(fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game died";
    EXPECT_EQ(report, "");
  }
  EXPECT_EQ(Names(m_dir), std::vector<std::string>{"prefs.json"});
  EXPECT_TRUE(nlohmann::json::accept(ReadBytes(File())));
}

// A FIFO would hang the game, a link to an endless device would read until memory runs out, and
// a huge file is not ours. Each is damaged: the entry in the folder is renamed aside (a link is
// renamed itself; its target stays where it is, untouched) and defaults are used.
TEST_F(PlayerPrefsTest, SpecialOrOversizedFilesAreMovedAsideWithoutReadingThem) {
  const fs::path store = m_dir / "store";
  const fs::path elsewhere = m_dir / "elsewhere";
  fs::create_directories(store);
  fs::create_directories(elsewhere);
  const fs::path file = store / "prefs.json";
  const fs::path outsideFifo = elsewhere / "fifo";
  ASSERT_EQ(::mkfifo(outsideFifo.c_str(), 0644), 0);
  // A good file padded past the cap: still valid JSON, but not what a game writes.
  const std::string oversized = R"({"format": "bikerace player preferences", "version": 1, "entries": {}})" +
                                std::string((1 << 20) + 1, ' ');
  // make returns void because the ASSERT macros inside it return without a value. A failed ASSERT
  // there leaves only the lambda, so the lstat after the call confirms that the entry exists.
  const struct {
    const char* name;
    std::function<void()> make;
    std::string why;
    std::string linkTarget;  // empty: not a link
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "a FIFO", ""},
      {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }, "a device", "/dev/zero"},
      {"a link to a FIFO outside the folder", [&] { fs::create_symlink(outsideFifo, file); }, "a FIFO", outsideFifo.string()},
      {"a file beyond the cap", [&] { WriteBytes(file, oversized); }, "larger than 1048576 bytes", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left. Removing a link removes the link itself, not the FIFO or
    // device it points to.
    for (const auto& entry : fs::directory_iterator(store)) fs::remove(entry.path());
    c.make();
    // lstat looks at the entry itself and does not follow a link, so the inode and type taken here
    // are those that must turn up under the new name.
    struct stat before {};
    ASSERT_EQ(::lstat(file.c_str(), &before), 0);

    // In a child: a regression hangs or eats memory there, not in the test program.
    const std::string report = RunInChild([&]() -> std::string {
      ::alarm(20);
#ifndef __SANITIZE_ADDRESS__
      // Limits the child to 1 GiB of address space, so reading an endless device fails soon; the
      // alarm kills it after 20 seconds if it hangs instead. AddressSanitizer reserves far more
      // address space than this, so the limit is left out there.
      const rlimit memory{std::size_t{1} << 30, std::size_t{1} << 30};
      ::setrlimit(RLIMIT_AS, &memory);
#endif
      PlayerPrefs::SetStorageDirectory(store);
      LogRecorder rec;
      if (PlayerPrefs::GetString("PlayerName", "default") != "default") return "not the default";
      const std::vector<std::string> warnings = rec.Texts(LogLevel::Warning);
      if (warnings.size() != 1 || !rec.Texts(LogLevel::Error).empty()) return "expected one warning and no error";
      // Success and failure both come back as text; the parent recognises success by the warning's
      // expected beginning.
      return warnings[0];
    });
    ASSERT_THAT(report, ::testing::StartsWith("PlayerPrefs: " + file.string() + " is unreadable (" + c.why +
                                              "); moved it to " + file.string() + "."));

    // The entry itself was renamed aside: the same kind of thing, the same link.
    struct stat probe {};
    EXPECT_NE(::lstat(file.c_str(), &probe), 0);
    const std::vector<fs::path> aside = CorruptFiles(store);
    ASSERT_EQ(aside.size(), 1u);
    struct stat after {};
    ASSERT_EQ(::lstat(aside[0].c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // The same inode shows that the entry was renamed and not copied or created anew.
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (!c.linkTarget.empty()) {
      EXPECT_EQ(fs::read_symlink(aside[0]).string(), c.linkTarget);
    }
    EXPECT_TRUE(fs::is_fifo(outsideFifo));
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));

    // The game goes on and saves a regular file.
    PlayerPrefs::SetStorageDirectory(store);
    PlayerPrefs::SetString("PlayerName", "Ada");
    PlayerPrefs::SetStorageDirectory(store);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Ada");
    // symlink_status does not follow links, so a link to a regular file would not pass: the save
    // must have put a real file here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  }
}

// What the next load would refuse is never written: the values stay in memory, the file as it was.
TEST_F(PlayerPrefsTest, ValuesBeyondTheFileCapStayInMemoryAndTheFileAsItWas) {
  PlayerPrefs::SetString("PlayerName", "Old");
  const std::string before = ReadBytes(File());
  LogRecorder rec;
  // One byte past the cap, so this value alone is too large before any JSON is added around it.
  const std::string huge((1 << 20) + 1, 'x');
  PlayerPrefs::SetString("Notes", huge);
  ASSERT_EQ(rec.Texts(LogLevel::Error).size(), 1u);
  EXPECT_THAT(rec.Texts(LogLevel::Error)[0], ::testing::HasSubstr("the values take more than 1048576 bytes"));
  EXPECT_EQ(PlayerPrefs::GetString("Notes"), huge);
  EXPECT_EQ(ReadBytes(File()), before);
  // Without the large value the rest fits again, so the store is back to content that the next
  // load accepts.
  PlayerPrefs::DeleteKey("Notes");
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("PlayerName"), "Old");
  EXPECT_FALSE(PlayerPrefs::HasKey("Notes"));
}

TEST(PlayerPrefsDefaultFolderTest, FollowsTheDataHomeAndFallsBackToHome) {
  // The pointers from getenv may go stale once setenv is called, so the texts are copied. Later
  // the pointers serve only to tell a variable that was unset from one that was empty.
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string dataCopy = savedData ? savedData : "", homeCopy = savedHome ? savedHome : "";

  ::setenv("HOME", "/home/rider", 1);
  ::setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(PlayerPrefs::DefaultStorageDirectory(), fs::path("/data/home/bikerace"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  // A relative data home is ignored, giving the same result as an unset one.
  EXPECT_EQ(PlayerPrefs::DefaultStorageDirectory(), fs::path("/home/rider/.local/share/bikerace"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(PlayerPrefs::DefaultStorageDirectory(), fs::path("/home/rider/.local/share/bikerace"));

  // An empty path selects the default folder. Only the resulting path is asked for here, and no
  // value is read or set.
  PlayerPrefs::SetStorageDirectory({});
  EXPECT_EQ(PlayerPrefs::FilePath(), fs::path("/home/rider/.local/share/bikerace/prefs.json"));

  // The environment belongs to the whole test program, so each variable is restored, or unset if
  // it did not exist before.
  if (savedData) ::setenv("XDG_DATA_HOME", dataCopy.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  if (savedHome) ::setenv("HOME", homeCopy.c_str(), 1);
  else ::unsetenv("HOME");
  // Points the store away from the default folder, so that later use in this process does not
  // reach the user's real preferences.
  PlayerPrefs::SetStorageDirectory(fs::temp_directory_path() / "bikerace-prefs-unused");
}

}  // namespace
