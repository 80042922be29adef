#pragma once

#include <cstddef>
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

  // Most bytes a resource file may hold unless its reader says otherwise.
  static constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

  static const AssetType& StaticAssetType();
  // Only a regular file of at most maxBytes is read: a FIFO, a device or a folder is refused, as is
  // a larger file, before anything is allocated for it. Failures log one line naming the file.
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view resourcePath,
                                                            std::size_t maxBytes = kMaxFileBytes);
  // Same, from a file path outside the resources (tools and tests); why it failed in `error`.
  static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filePath,
                                                           std::size_t maxBytes = kMaxFileBytes,
                                                           std::string* error = nullptr);

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace engine
