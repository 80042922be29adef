/*
 * Looks up manifest meta-data for the analytics configuration. Each lookup asks for the path and
 * loads the manifest anew, so a changed environment counts from the next call.
 */
#include "analytics/BRDMainCfgUtils.h"

#include "analytics/BRDAnalyticsManager.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/manifest/AndroidManifest.h"

namespace {

constexpr const char* kManifestResource = "BRDAnalyticsSDK/Plugins/Android/brd_analytics_lib.plugin/AndroidManifest";

}  // namespace

std::filesystem::path BRDMainCfgUtils::ManifestFile() {
  const auto& configured = BRDAnalyticsManager::Environment().manifestFile;
  if (!configured.empty()) return configured;
  // An unresolved resource gives an empty path, which is passed on to Load.
  return engine::ResourceRoots::Resolve(kManifestResource, {".xml"}).value_or(std::filesystem::path{});
}

std::string BRDMainCfgUtils::getStringObject(const std::string& key) {
  engine::AndroidManifest manifest;
  std::string error;
  if (!manifest.Load(ManifestFile(), error)) return {};
  return manifest.GetMetaData(key).value_or(std::string{});
}

// False also when the manifest cannot be loaded; the error text is dropped.
bool BRDMainCfgUtils::isContainedKey(const std::string& key) {
  engine::AndroidManifest manifest;
  std::string error;
  return manifest.Load(ManifestFile(), error) && manifest.ContainsMetaData(key);
}
