#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The folders that resource paths resolve against, searched in order. "LocalModel/Names_table"
// resolves to the first existing ROOT/LocalModel/Names_table.EXT for the extensions asked for.
class ResourceRoots {
 public:
  static const std::vector<std::filesystem::path>& All();
  static void Set(std::vector<std::filesystem::path> roots);
  // Puts `root` first; later roots stay as fallbacks.
  static void Prepend(const std::filesystem::path& root);
  static void ResetToDefaults();

  // First existing file for the path with one of the extensions ("" means the path as given).
  static std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                      const std::vector<std::string>& extensions);
  // A resource path is relative, without "..", and names no absolute location.
  static bool IsSafe(std::string_view resourcePath);
};

}  // namespace engine
