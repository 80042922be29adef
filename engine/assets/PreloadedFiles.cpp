/*
 * Keeps file contents in memory by path, so that lookups can be served without reading the disk,
 * and separately records which files are noted. Add stores a file's bytes and, for JSON, its
 * parsed document; Bytes and Document then share these with callers. The recording has its own
 * lock and does not depend on what is preloaded.
 */
#include "engine/assets/PreloadedFiles.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "engine/assets/TextAsset.h"
#include "engine/serialize/JsonDocument.h"

namespace engine {
namespace {

// This map has no lock, unlike the recording, so it must not be changed while another thread looks
// files up.
std::unordered_map<std::string, PreloadedFiles::File>& Files() {
  static std::unordered_map<std::string, PreloadedFiles::File> files;
  return files;
}

// Loaders note files on the main thread and on the background worker alike.
struct Recording {
  std::atomic<bool> on{false};
  std::mutex mutex;
  std::vector<std::string> files;
};
Recording& TheRecording() {
  static Recording recording;
  return recording;
}

}  // namespace

bool PreloadedFiles::Add(const std::string& file, std::string& error) {
  std::string why;
  auto bytes = TextAsset::ReadFile(file, TextAsset::kMaxFileBytes, &why);
  if (!bytes) {
    error = file + ": " + why;
    return false;
  }
  File entry;
  if (std::filesystem::path(file).extension() == ".json") {
    // A document that does not parse is left to the loader, which reports it as from the disk.
    std::string parseError;
    entry.document = JsonDocument::Parse(*bytes, file, parseError);
  }
  // Moving empties the buffer, so this has to follow the parse above, which still reads it.
  entry.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  Files()[file] = std::move(entry);
  return true;
}

// The pointer refers into the map: adding other files leaves it valid, but Clear ends it.
const PreloadedFiles::File* PreloadedFiles::Find(const std::string& file) {
  const auto& files = Files();
  if (files.empty()) return nullptr;
  auto found = files.find(file);
  return found == files.end() ? nullptr : &found->second;
}

// A miss reads the disk without storing the result, so a second call reads again; null means the
// read failed.
std::shared_ptr<const std::vector<std::uint8_t>> PreloadedFiles::Bytes(const std::string& file) {
  if (const File* preloaded = Find(file)) return preloaded->bytes;
  auto bytes = TextAsset::ReadFile(file);
  return bytes ? std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes)) : nullptr;
}

std::shared_ptr<const JsonDocument> PreloadedFiles::Document(const std::string& file) {
  const File* preloaded = Find(file);
  // Null covers both a file that was not preloaded and one preloaded without a parsed document.
  return preloaded ? preloaded->document : nullptr;
}

std::size_t PreloadedFiles::Count() { return Files().size(); }

void PreloadedFiles::Clear() { Files().clear(); }

void PreloadedFiles::StartRecording() {
  Recording& recording = TheRecording();
  std::lock_guard lock(recording.mutex);
  recording.files.clear();
  recording.on = true;
}

void PreloadedFiles::Note(const std::string& file) {
  Recording& recording = TheRecording();
  // Checked before locking, so a note costs just an atomic read until recording starts.
  if (!recording.on) return;
  std::lock_guard lock(recording.mutex);
  // Keeps the first occurrence: noting a, b, a records a, b.
  if (std::find(recording.files.begin(), recording.files.end(), file) == recording.files.end())
    recording.files.push_back(file);
}

std::vector<std::string> PreloadedFiles::Recorded() {
  Recording& recording = TheRecording();
  std::lock_guard lock(recording.mutex);
  return recording.files;
}

}  // namespace engine
