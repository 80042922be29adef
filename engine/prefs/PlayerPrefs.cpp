#include "engine/prefs/PlayerPrefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;
using Entries = std::map<std::string, Value, std::less<>>;

constexpr const char* kFileName = "prefs.json";
constexpr const char* kTempPrefix = "prefs.json.tmp.";
constexpr const char* kFormatName = "bikerace player preferences";
constexpr int kFormatVersion = 1;
// A name and a few numbers take a few hundred bytes; anything beyond this is not our file (a link
// to an endless device, say) and is never read whole, nor written.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
// How long a writer or the clean-up at load waits for another game holding the folder's lock.
constexpr auto kLockWait = std::chrono::seconds(2);

struct Store {
  fs::path directory;  // empty: the default folder, resolved at the first access
  bool memoryOnly = false;
  bool loaded = false;
  Entries entries;
  // Memory holds values the file does not (a write failed, or a damaged file is in the way).
  bool unsaved = false;
  // A damaged file could not be moved aside: writing would destroy it, so nothing is written
  // until moving it aside works.
  bool damagedFileInTheWay = false;
  std::string damage;  // what was wrong with the file, for the log
};

Store& TheStore() {
  static Store store;
  return store;
}

std::string ErrnoText(int error) { return std::generic_category().message(error); }

fs::path Directory(Store& store) {
  if (store.directory.empty()) store.directory = PlayerPrefs::DefaultStorageDirectory();
  return store.directory;
}

// -0 differs from 0 and NaN equals NaN here: a value is unchanged only if it would write the same.
bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    const float fb = std::get<float>(b);
    return std::memcmp(fa, &fb, sizeof(float)) == 0;
  }
  return a == b;
}

// ---- File format --------------------------------------------------------------------------
// { "format": "bikerace player preferences", "version": 1,
//   "entries": { "<key>": { "type": "string" | "int" | "float", "value": ... } } }
// JSON has no NaN or infinity, so those floats are written as the strings "nan", "inf", "-inf".

Json FloatToJson(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const Json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<float>::infinity();
    if (text == "-inf") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
  }
  if (!value.is_number()) return std::nullopt;
  const double number = value.get<double>();
  if (std::abs(number) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(number);
}

std::string Serialize(const Entries& entries) {
  Json items = Json::object();
  for (const auto& [key, value] : entries) {
    Json item;
    if (const int* i = std::get_if<int>(&value)) {
      item = {{"type", "int"}, {"value", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      item = {{"type", "float"}, {"value", FloatToJson(*f)}};
    } else {
      item = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
    items[key] = std::move(item);
  }
  const Json root = {{"format", kFormatName}, {"version", kFormatVersion}, {"entries", items}};
  return root.dump(2) + "\n";
}

// Any deviation makes the whole file damaged: skipping a bad entry and rewriting the file on
// the next change would lose that entry silently.
std::optional<Entries> Parse(const std::string& bytes, std::string& error) {
  Json root;
  try {
    root = Json::parse(bytes);
  } catch (const Json::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  const auto format = root.find("format");
  if (format == root.end() || *format != kFormatName) {
    error = "not a preferences file (\"format\" missing or different)";
    return std::nullopt;
  }
  const auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer()) {
    error = "no version";
    return std::nullopt;
  }
  if (*version != kFormatVersion) {
    error = "unsupported version " + version->dump();
    return std::nullopt;
  }
  const auto items = root.find("entries");
  if (items == root.end() || !items->is_object()) {
    error = "no \"entries\" object";
    return std::nullopt;
  }
  Entries entries;
  for (const auto& entry : items->items()) {
    // Named copies: lambdas may not capture structured bindings before C++20's last fix (clang 14).
    const std::string& key = entry.key();
    const Json& item = entry.value();
    const auto fail = [&](const std::string& what) {
      error = "entry \"" + key + "\": " + what;
      return std::nullopt;
    };
    if (!item.is_object() || !item.contains("type") || !item.contains("value"))
      return fail("needs a type and a value");
    const Json& type = item["type"];
    const Json& value = item["value"];
    if (type == "string") {
      if (!value.is_string()) return fail("string value is not a string");
      entries.emplace(key, value.get<std::string>());
    } else if (type == "int") {
      if (!value.is_number_integer()) return fail("int value is not an integer");
      // Anything beyond int64 parses as unsigned; it is out of range either way.
      const bool fits = value.is_number_unsigned()
                            ? value.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                            : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                  value.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) return fail("int value out of range");
      entries.emplace(key, static_cast<int>(value.get<std::int64_t>()));
    } else if (type == "float") {
      const std::optional<float> number = FloatFromJson(value);
      if (!number) return fail("float value is not a float");
      entries.emplace(key, *number);
    } else if (type.is_string()) {
      return fail("unknown type " + type.dump());
    } else {
      // Not printed: a damaged file can nest a value deep enough to exhaust the stack printing it.
      return fail(std::string("type is ") + type.type_name() + ", not a string");
    }
  }
  return entries;
}

// ---- Files --------------------------------------------------------------------------------

enum class ReadResult { Ok, Missing, Failed };

const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Only a regular file of at most kMaxFileBytes is read (through a link too): a FIFO would block
// the game and a device may never end. Anything else fails with what it is.
ReadResult ReadWholeFile(const fs::path& path, std::string& bytes, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return ReadResult::Missing;  // a link to nothing too: the first save replaces it
    error = ErrnoText(errno);
    return ReadResult::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    error = KindOfFile(info.st_mode);
    return ReadResult::Failed;
  }
  // Non-blocking in case it was swapped for a FIFO since the check; fstat tells.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    error = ErrnoText(errno);
    return ReadResult::Failed;
  }
  const auto fail = [&](std::string why) {
    error = std::move(why);
    ::close(fd);
    return ReadResult::Failed;
  };
  if (::fstat(fd, &info) != 0) return fail(ErrnoText(errno));
  if (!S_ISREG(info.st_mode)) return fail(KindOfFile(info.st_mode));
  const std::string tooLarge = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return fail(tooLarge);
  bytes.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ErrnoText(errno));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
    // It may grow while being read.
    if (bytes.size() > kMaxFileBytes) return fail(tooLarge);
  }
  ::close(fd);
  return ReadResult::Ok;
}

// An flock on the storage folder, held by every game's writer from creating its temporary file
// to renaming it, and by the clean-up at load while it removes temporaries: the clean-up then
// only ever sees temporaries whose writer died. Released when closed, or when its process ends.
class FolderLock {
 public:
  explicit FolderLock(const fs::path& directory)
      : m_fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock() {
    if (m_fd >= 0) ::close(m_fd);
  }

  // Waits up to kLockWait; another game stuck mid-write must not hang this one.
  bool Acquire(std::string& error) {
    if (m_fd < 0) {
      error = "cannot open the folder: " + ErrnoText(errno);
      return false;
    }
    const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        error = "cannot lock the folder: " + ErrnoText(errno);
        return false;
      }
      if (std::chrono::steady_clock::now() >= giveUp) {
        error = "another game kept the folder locked";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  int Fd() const { return m_fd; }

 private:
  int m_fd;
};

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Write a temporary file next to the target, make it durable, then rename it over the target:
// readers (and a restart after a crash) see the old file or the new one, never a mix.
bool ReplaceFile(const fs::path& directory, const fs::path& target, const std::string& bytes,
                 std::string& error) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) {
    error = "cannot create the folder: " + ec.message();
    return false;
  }
  if (bytes.size() > kMaxFileBytes) {
    // The next load would refuse it as damaged.
    error = "the values take more than " + std::to_string(kMaxFileBytes) + " bytes";
    return false;
  }
  FolderLock lock(directory);
  if (!lock.Acquire(error)) return false;
  std::string name = (directory / (std::string(kTempPrefix) + "XXXXXX")).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot create a temporary file: " + ErrnoText(errno);
    return false;
  }
  const auto abandon = [&](const char* step) {
    error = std::string(step) + " " + name + ": " + ErrnoText(errno);
    ::unlink(name.c_str());
    return false;
  };
  if (!WriteAll(fd, bytes)) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return abandon("writing");
  }
  if (::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return abandon("syncing");
  }
  if (::close(fd) != 0) return abandon("closing");
  if (::rename(name.c_str(), target.c_str()) != 0) return abandon("renaming");

  // The rename is only durable once the folder is synced; the file itself is already in place.
  if (::fsync(lock.Fd()) != 0) {
    const int saved = errno;
    Log::Error("PlayerPrefs: could not sync the folder " + directory.string() + " after saving (" +
               ErrnoText(saved) + ")");
  }
  return true;
}

std::string UtcStamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
  char withMillis[48];
  std::snprintf(withMillis, sizeof withMillis, "%s.%03dZ", text, static_cast<int>(millis));
  return withMillis;
}

// Renames path to path.<stamp>.corrupt without ever replacing an earlier damaged file.
std::optional<fs::path> MoveAside(const fs::path& path, std::string& error) {
  const std::string stamp = UtcStamp();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string name = path.string() + "." + stamp;
    if (attempt > 1) name += "-" + std::to_string(attempt);
    name += ".corrupt";
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
      return fs::path(name);
    if (errno == EEXIST) continue;
    if (errno == EINVAL || errno == ENOSYS) {
      // The file system cannot refuse to replace: check first (we are its only writer).
      std::error_code ec;
      if (fs::exists(name, ec)) continue;
      if (::rename(path.c_str(), name.c_str()) == 0) return fs::path(name);
    }
    error = ErrnoText(errno);
    return std::nullopt;
  }
  error = "too many damaged files with the same time stamp";
  return std::nullopt;
}

// A crash between creating and renaming a temporary file leaves it behind; it never holds the
// only copy of anything, since the rename is what commits a change. Another game running may be
// writing one right now: under the folder's lock only the dead writers' ones are left.
void RemoveStaleTemporaries(const fs::path& directory) {
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) return;
  FolderLock lock(directory);
  std::string error;
  if (!lock.Acquire(error)) return;  // left for the next load

  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code removeError;  // one that cannot be removed must not end the scan
    if (name.rfind(kTempPrefix, 0) == 0) fs::remove(it->path(), removeError);
  }
}

// ---- Loading and saving -------------------------------------------------------------------

// Moves the damaged file aside; on failure remembers that it is in the way of every write.
bool TryMoveAside(Store& store, const fs::path& path, std::string& error) {
  if (const std::optional<fs::path> aside = MoveAside(path, error)) {
    Log::Warning("PlayerPrefs: " + path.string() + " is unreadable (" + store.damage +
                 "); moved it to " + aside->string() + " and using defaults");
    store.damagedFileInTheWay = false;
    return true;
  }
  store.damagedFileInTheWay = true;
  return false;
}

void Load(Store& store) {
  if (store.loaded) return;
  store.loaded = true;
  store.entries.clear();
  store.unsaved = false;
  store.damagedFileInTheWay = false;
  store.damage.clear();
  if (store.memoryOnly) return;

  const fs::path directory = Directory(store);
  RemoveStaleTemporaries(directory);
  const fs::path path = directory / kFileName;
  std::string bytes, error;
  switch (ReadWholeFile(path, bytes, error)) {
    case ReadResult::Missing: return;
    case ReadResult::Failed: break;
    case ReadResult::Ok:
      if (std::optional<Entries> entries = Parse(bytes, error)) {
        store.entries = std::move(*entries);
        return;
      }
      break;
  }
  store.damage = Utf8::EscapeForLog(error);  // the file's own text may be in it
  if (!TryMoveAside(store, path, error)) {
    store.unsaved = true;
    Log::Error("PlayerPrefs: " + path.string() + " is unreadable (" + store.damage +
               ") and could not be moved aside (" + error +
               "); using defaults and leaving the file untouched");
  }
}

void Commit(Store& store) {
  if (store.memoryOnly) return;
  const fs::path directory = Directory(store);
  const fs::path path = directory / kFileName;
  std::string error;
  if (store.damagedFileInTheWay && !TryMoveAside(store, path, error)) {
    store.unsaved = true;
    Log::Error("PlayerPrefs: could not save " + path.string() +
               ": the unreadable file there could not be moved aside (" + error +
               "); the values stay in memory");
    return;
  }
  std::string bytes;
  try {
    bytes = Serialize(store.entries);
  } catch (const Json::exception& e) {
    error = e.what();
  }
  if (!bytes.empty() && ReplaceFile(directory, path, bytes, error)) {
    store.unsaved = false;
    return;
  }
  store.unsaved = true;
  Log::Error("PlayerPrefs: could not save " + path.string() + " (" + error +
             "); the previous file is kept and the values stay in memory");
}

void Set(std::string_view key, Value value) {
  if (!Utf8::IsValid(key)) {
    Log::Error("PlayerPrefs: a key is not valid UTF-8; not stored");
    return;
  }
  Store& store = TheStore();
  Load(store);
  const auto it = store.entries.find(key);
  if (it != store.entries.end()) {
    if (SameValue(it->second, value) && !store.unsaved) return;
    it->second = std::move(value);
  } else {
    store.entries.emplace(std::string(key), std::move(value));
  }
  Commit(store);
}

template <typename T>
const T* Find(std::string_view key) {
  Store& store = TheStore();
  Load(store);
  const auto it = store.entries.find(key);
  return it == store.entries.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (!Utf8::IsValid(value)) {
    Log::Error("PlayerPrefs: the value for \"" + std::string(key) +
               "\" is not valid UTF-8; not stored");
    return;
  }
  Set(key, std::string(value));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const std::string* value = Find<std::string>(key);
  return value ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Set(key, value); }

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  const int* value = Find<int>(key);
  return value ? *value : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) { Set(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  const float* value = Find<float>(key);
  return value ? *value : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) {
  Store& store = TheStore();
  Load(store);
  return store.entries.find(key) != store.entries.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& store = TheStore();
  Load(store);
  const auto it = store.entries.find(key);
  if (it == store.entries.end()) return;
  store.entries.erase(it);
  Commit(store);
}

void PlayerPrefs::DeleteAll() {
  Store& store = TheStore();
  Load(store);
  if (store.entries.empty() && !store.unsaved) return;
  store.entries.clear();
  Commit(store);
}

bool PlayerPrefs::Save() {
  Store& store = TheStore();
  Load(store);
  if (store.unsaved) Commit(store);
  return !store.unsaved;
}

void PlayerPrefs::SetStorageDirectory(const fs::path& directory) {
  Store& store = TheStore();
  store = Store{};
  if (!directory.empty()) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(directory, ec);
    store.directory = ec ? directory : absolute;
  }
}

void PlayerPrefs::UseMemoryOnly() {
  Store& store = TheStore();
  store = Store{};
  store.memoryOnly = true;
}

fs::path PlayerPrefs::StorageDirectory() { return Directory(TheStore()); }

fs::path PlayerPrefs::FilePath() { return StorageDirectory() / kFileName; }

fs::path PlayerPrefs::DefaultStorageDirectory() {
  // The data-home variable only counts when absolute; a relative one is to be ignored.
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/')
    return fs::path(dataHome) / "bikerace";
  const char* home = std::getenv("HOME");
  std::string homeDir = home ? home : "";
  if (homeDir.empty()) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
      homeDir = found->pw_dir;
  }
  if (homeDir.empty()) {
    const fs::path fallback = fs::temp_directory_path() / "bikerace";
    Log::Warning("PlayerPrefs: no home folder; keeping preferences in " + fallback.string());
    return fallback;
  }
  return fs::path(homeDir) / ".local" / "share" / "bikerace";
}

}  // namespace engine
