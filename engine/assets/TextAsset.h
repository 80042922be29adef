#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// The raw bytes of any file under the resource roots ("LocalModel/Names_table" finds
// Names_table.bytes, .txt or .json, or the exact name).
class TextAsset final : public Asset {
 public:
  explicit TextAsset(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  std::string Text() const { return std::string(m_bytes.begin(), m_bytes.end()); }

  static const AssetType& StaticAssetType();
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view resourcePath);
  // Same, from a file path outside the resources (tools and tests).
  static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filePath);

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace engine
