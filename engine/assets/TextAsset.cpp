#include "engine/assets/TextAsset.h"

#include <fstream>

#include "engine/assets/ResourceRoots.h"
#include "engine/log/Log.h"

namespace engine {

const AssetType& TextAsset::StaticAssetType() {
  static const AssetType type{
      "TextAsset",
      {".bytes", ".txt", ".json", ""},
      [](const std::vector<std::uint8_t>& bytes, const std::string&, std::string&) -> std::shared_ptr<void> {
        return std::make_shared<std::vector<std::uint8_t>>(bytes);
      },
      [](const std::shared_ptr<void>& parsed, const std::string&, const std::string&, std::string&) -> std::shared_ptr<Asset> {
        return std::make_shared<TextAsset>(std::move(*std::static_pointer_cast<std::vector<std::uint8_t>>(parsed)));
      }};
  return type;
}

std::optional<std::vector<std::uint8_t>> TextAsset::ReadFile(const std::string& filePath) {
  std::ifstream in(filePath, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::uint8_t>> TextAsset::LoadBytes(std::string_view resourcePath) {
  auto file = ResourceRoots::Resolve(resourcePath, StaticAssetType().extensions);
  if (!file) {
    Log::Error("Resource not found: \"" + std::string(resourcePath) + "\"");
    return std::nullopt;
  }
  auto bytes = ReadFile(file->string());
  if (!bytes) Log::Error("Resource unreadable: " + file->string());
  return bytes;
}

}  // namespace engine
