// Writes arbitrary bytes as the preferences file and lets the preferences read it. Besides the
// sanitizers it checks what the preferences promise of a damaged file: it is moved aside under a
// ".corrupt" name with its bytes intact, never deleted or written over, and the game goes on with
// defaults that it can store; a file that reads is left untouched by reading, and a later change
// keeps every value it held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

fs::path g_folder;
constexpr const char* kNewKey = "\x01" "fuzz.added";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Require(static_cast<bool>(in));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> Files() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(g_folder)) files.push_back(entry.path());
  return files;
}

bool IsCorruptName(const fs::path& path) {
  const std::string name = path.filename().string();
  const std::string prefix = "prefs.json.", suffix = ".corrupt";
  return name.size() > prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Everything the getters tell of one key; floats by their bits, so that NaN and -0 count.
struct Seen {
  bool has = false;
  std::string text;
  int number = 0;
  std::uint32_t floatBits = 0;
  bool operator==(const Seen&) const = default;
};

Seen Look(const std::string& key) {
  Seen seen;
  seen.has = PlayerPrefs::HasKey(key);
  seen.text = PlayerPrefs::GetString(key, "\x02no string");
  seen.number = PlayerPrefs::GetInt(key, std::numeric_limits<int>::min() + 13);
  const float value = PlayerPrefs::GetFloat(key, -1234.5f);
  std::memcpy(&seen.floatBits, &value, sizeof value);
  return seen;
}

// The keys a readable file holds, as a JSON parser sees them (the last of duplicates counts).
std::vector<std::string> KeysOf(const std::string& bytes) {
  std::vector<std::string> keys;
  try {
    const nlohmann::json root = nlohmann::json::parse(bytes);
    for (const auto& item : root.at("entries").items()) keys.push_back(item.key());
  } catch (const nlohmann::json::exception&) {
    Require(false);  // the preferences read this file, so it is JSON with entries
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A damaged file logs a warning; the lines are not what is tested here.
  engine::Log::SetLevel(engine::LogLevel::Off);
  // Memory-backed: every change syncs the file and the folder.
  char folder[] = "/dev/shm/bikerace-prefsfuzz-XXXXXX";
  Require(::mkdtemp(folder) != nullptr);
  g_folder = folder;
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const fs::path& path : Files()) fs::remove_all(path);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path file = g_folder / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  PlayerPrefs::SetStorageDirectory(g_folder);
  const Seen absent = Look(kNewKey);
  std::vector<fs::path> files = Files();
  Require(files.size() == 1);
  const bool damaged = files[0] != file;
  std::vector<std::string> keys;
  std::vector<Seen> before;
  if (damaged) {
    // Moved aside whole, and the game goes on with nothing stored.
    Require(IsCorruptName(files[0]) && ReadFile(files[0]) == bytes);
    Require(!absent.has);
  } else {
    // Reading never rewrites a good file.
    Require(ReadFile(file) == bytes);
    keys = KeysOf(bytes);
    for (const std::string& key : keys) {
      before.push_back(Look(key));
      Require(before.back().has);
    }
  }
  const fs::path aside = damaged ? files[0] : fs::path();

  // A change writes a new file and loses nothing: neither a value of the old file nor the
  // damaged file itself.
  const bool hadNewKey = absent.has;
  PlayerPrefs::SetInt(kNewKey, 7);
  Require(PlayerPrefs::Save());
  PlayerPrefs::SetStorageDirectory(g_folder);
  Require(PlayerPrefs::GetInt(kNewKey) == 7);
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != kNewKey) Require(Look(keys[i]) == before[i]);

  files = Files();
  Require(files.size() == (damaged ? 2u : 1u));
  Require(ReadFile(file) != bytes || hadNewKey);
  if (damaged) Require(ReadFile(aside) == bytes);
  return 0;
}
