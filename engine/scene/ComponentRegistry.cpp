/*
 * Maps type names to component types behind one mutex; it stores pointers, so a registered type
 * must outlive its use here.
 */
#include "engine/scene/ComponentRegistry.h"

#include <map>
#include <mutex>

namespace engine {
namespace {

std::mutex g_mutex;
// Built on first use, so a registration from another file's static initializer finds the map
// constructed.
std::map<std::string, ComponentType*, std::less<>>& Types() {
  static std::map<std::string, ComponentType*, std::less<>> types;
  return types;
}

}  // namespace

void ComponentRegistry::Add(ComponentType& type) {
  std::lock_guard lock(g_mutex);
  // A second type under the same name replaces the first.
  Types()[type.name] = &type;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  std::lock_guard lock(g_mutex);
  auto found = Types().find(name);
  return found == Types().end() ? nullptr : found->second;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::lock_guard lock(g_mutex);
  std::vector<std::string> names;
  for (const auto& [name, type] : Types()) names.push_back(name);
  return names;
}

}  // namespace engine
