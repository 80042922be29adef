#include "engine/assets/TextAsset.h"

#include <fstream>
#include <iterator>

#include "engine/assets/ResourceRoots.h"
#include "engine/log/Log.h"

namespace engine {

std::optional<std::vector<std::uint8_t>> TextAsset::ReadFile(const std::string& filePath) {
  std::ifstream in(filePath, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> TextAsset::LoadBytes(std::string_view resourcePath) {
  auto file = ResourceRoots::Resolve(resourcePath, {".bytes", ".txt", ".json", ""});
  if (!file) {
    Log::Error("Resource not found: \"" + std::string(resourcePath) + "\"");
    return std::nullopt;
  }
  auto bytes = ReadFile(file->string());
  if (!bytes) Log::Error("Resource unreadable: " + file->string());
  return bytes;
}

}  // namespace engine
