#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The raw bytes of any file under the resource roots ("LocalModel/Names_table" finds
// Names_table.bytes, .txt or .json, or the exact name).
class TextAsset {
 public:
  static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view resourcePath);
  // Same, from a file path outside the resources (tools and tests).
  static std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& filePath);
};

}  // namespace engine
