#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Key-value player preferences kept in one small file, prefs.json, in the storage folder
// ($XDG_DATA_HOME/bikerace/, else ~/.local/share/bikerace/, unless SetStorageDirectory says otherwise).
//
// Every change replaces the file atomically, so a crash mid-write leaves the old file or the new
// one, never a torn one. Games running at once take an flock on the folder around each write, so
// none removes a temporary file another is writing. A damaged file is renamed aside
// (prefs.json.<UTC time>.corrupt) with a warning and the game goes on with defaults; so is
// anything that is not a regular file of at most 1 MiB (a FIFO, a link to a device), which is
// never read: the entry in the folder is renamed, a link itself and never its target. A failed write logs an error, leaves the previous
// file as it was and keeps the new values in memory; the next change or Save tries again.
//
// Main thread only. A key holds one value of one type; a getter of another type sees its default.
class PlayerPrefs {
 public:
  // value must be UTF-8; anything else is refused with an error line.
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Writes the values if the file does not hold them yet (after a failed write); true when the
  // file on disk matches the values in memory afterwards.
  static bool Save();

  // Points the preferences at another folder (tests, --prefs-dir); an empty path restores the
  // default. Drops the values in memory: the next access reads that folder's file.
  static void SetStorageDirectory(const std::filesystem::path& directory);
  // Keeps the values in memory only, starting from none: no file is read, written or locked
  // (headless race batches, whose races must neither see nor leave the player's preferences, nor
  // wait on the disk). SetStorageDirectory ends it.
  static void UseMemoryOnly();
  static std::filesystem::path StorageDirectory();
  static std::filesystem::path FilePath();
  // $XDG_DATA_HOME/bikerace when XDG_DATA_HOME is an absolute path, else ~/.local/share/bikerace.
  static std::filesystem::path DefaultStorageDirectory();
};

}  // namespace engine
