#pragma once

#include <string>

namespace engine {

class PluginLibrary;

// A class that a plugin library stands for: "Umeng.Analytics" has namespace "Umeng" and name
// "Analytics"; "AppsFlyer" has no namespace.
struct PluginType {
  std::string nameSpace;
  std::string name;
  const PluginLibrary* library = nullptr;

  std::string FullName() const { return nameSpace.empty() ? name : nameSpace + "." + name; }
};

}  // namespace engine
