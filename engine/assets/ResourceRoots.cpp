/*
 * Turns a resource path plus a list of extensions into an existing file, trying an ordered list of
 * root folders kept for the whole process. Set and Prepend change that list and Resolve copies it
 * under one mutex, so the file checks run without holding the lock.
 */
#include "engine/assets/ResourceRoots.h"

#include <mutex>
#include <sstream>

namespace engine {
namespace {

std::vector<std::filesystem::path> DefaultRoots() {
  std::vector<std::filesystem::path> roots;
#ifdef BIKERACE_DEFAULT_RESOURCE_ROOTS
  std::stringstream all(BIKERACE_DEFAULT_RESOURCE_ROOTS);
  std::string item;
  while (std::getline(all, item, ':'))
    if (!item.empty()) roots.emplace_back(item);
#endif
  return roots;
}

std::mutex g_mutex;
std::vector<std::filesystem::path>& Roots() {
  static std::vector<std::filesystem::path> roots = DefaultRoots();
  return roots;
}

}  // namespace

const std::vector<std::filesystem::path>& ResourceRoots::All() { return Roots(); }

void ResourceRoots::Set(std::vector<std::filesystem::path> roots) {
  std::lock_guard lock(g_mutex);
  Roots() = std::move(roots);
}

void ResourceRoots::Prepend(const std::filesystem::path& root) {
  std::lock_guard lock(g_mutex);
  auto& roots = Roots();
  roots.insert(roots.begin(), root);
}

void ResourceRoots::ResetToDefaults() { Set(DefaultRoots()); }

// Compares whole path components, so "a/../b" is refused while "a..b" passes.
bool ResourceRoots::IsSafe(std::string_view resourcePath) {
  if (resourcePath.empty()) return false;
  std::filesystem::path path{std::string(resourcePath)};
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) return false;
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

std::optional<std::filesystem::path> ResourceRoots::Resolve(std::string_view resourcePath,
                                                            const std::vector<std::string>& extensions) {
  if (!IsSafe(resourcePath)) return std::nullopt;
  std::vector<std::filesystem::path> roots;
  {
    std::lock_guard lock(g_mutex);
    roots = Roots();
  }
  // Roots outrank extensions: with {".bytes", ".txt"}, a .txt in the first root wins over a .bytes
  // in the second.
  for (const auto& root : roots) {
    for (const auto& ext : extensions) {
      std::filesystem::path candidate = root / (std::string(resourcePath) + ext);
      // The error_code form does not throw, so a candidate that cannot be examined counts as
      // missing and the search goes on.
      std::error_code ec;
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace engine
