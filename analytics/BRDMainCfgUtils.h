#pragma once

#include <filesystem>
#include <string>

// The platform-side configuration: static lookups of the application manifest's meta-data.
class BRDMainCfgUtils {
 public:
  // The meta-data value of `key`; empty when the manifest or the entry is missing.
  static std::string getStringObject(const std::string& key);
  static bool isContainedKey(const std::string& key);

  // The manifest the lookups read (the environment's, or the shipped resource).
  static std::filesystem::path ManifestFile();
};
