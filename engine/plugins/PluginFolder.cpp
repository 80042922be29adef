/*
 * Finds the plugin folder from the running executable's path and turns the libraries in it into
 * open PluginLibrary objects. OpenAll checks the folder's permissions first, then each file's, and
 * only then hands the file to PluginLibrary::Open, because opening a library already runs its
 * initialisers. A refused file costs one warning and the loop goes on, so the result can be
 * shorter than the folder's listing.
 */
#include "engine/plugins/PluginFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "engine/log/Log.h"

namespace engine {
namespace {

// Writable by the group or by anyone, or owned by somebody other than us or root: another user
// could put code there.
bool OthersMayWrite(const std::filesystem::path& path) {
  struct stat info {};
  // A path that cannot be examined counts as writable by others, so the caller refuses it.
  if (stat(path.c_str(), &info) != 0) return true;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
  return info.st_uid != 0 && info.st_uid != geteuid();
}

}  // namespace

std::filesystem::path PluginFolder::OfProgram() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path() / "plugins";
}

std::vector<std::unique_ptr<PluginLibrary>> PluginFolder::OpenAll(const std::filesystem::path& folder) {
  std::vector<std::unique_ptr<PluginLibrary>> libraries;
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return libraries;
  if (OthersMayWrite(folder)) {
    Log::Warning("Plugins: folder " + folder.string() + " is writable by other users; no plugin loaded");
    return libraries;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // is_regular_file follows links, so the separate symlink test is what keeps a link to a
    // library out.
    if (entry.path().extension() == ".so" && entry.is_regular_file(error) && !entry.is_symlink(error))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (OthersMayWrite(file)) {
      Log::Warning("Plugins: " + file.filename().string() + " is writable by other users; not loaded");
      continue;
    }
    std::string why;
    if (auto library = PluginLibrary::Open(file, why)) {
      libraries.push_back(std::move(library));
    } else {
      Log::Warning("Plugins: " + file.filename().string() + " is not loaded: " + why);
    }
  }
  return libraries;
}

}  // namespace engine
