#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/plugins/PluginLibrary.h"

namespace engine {

// The program's own plugin folder: shared libraries loaded at run time, and only from there.
class PluginFolder {
 public:
  // "plugins" beside the running executable; never the working directory or a search path.
  static std::filesystem::path OfProgram();
  // Opens every "*.so" regular file of `folder` in file-name order. A missing folder is no
  // plugins; a folder or file that others than its owner may write to is refused with a warning
  // (anyone could plant code there), as is a library that is not a plugin.
  static std::vector<std::unique_ptr<PluginLibrary>> OpenAll(const std::filesystem::path& folder);
};

}  // namespace engine
