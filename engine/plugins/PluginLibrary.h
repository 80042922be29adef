#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/plugins/PluginMethod.h"
#include "engine/plugins/PluginType.h"

namespace engine {

// One shared library of a plugin folder, open while this object lives (see PluginAbi.h for what
// a library exports).
class PluginLibrary {
 public:
  // Opens `file` and reads its class list; null with `error` set when it is not a plugin library.
  static std::unique_ptr<PluginLibrary> Open(const std::filesystem::path& file, std::string& error);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const std::filesystem::path& File() const { return m_file; }
  // The library's classes in declaration order.
  const std::vector<PluginType>& Types() const { return m_types; }
  // The static method `method` of `type` (a class of this library); invalid when not exported.
  PluginMethod FindMethod(const PluginType& type, std::string_view method) const;

 private:
  PluginLibrary(std::filesystem::path file, void* handle);

  std::filesystem::path m_file;
  void* m_handle = nullptr;
  std::vector<PluginType> m_types;
};

}  // namespace engine
