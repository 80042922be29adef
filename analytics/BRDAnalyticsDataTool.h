#pragma once

#include <filesystem>
#include <string>

#include "analytics/BRDAnalyticsDataClass.h"
#include "analytics/BRDPlatformType.h"

class BRDAnalyticsDataTool {
 public:
  // Each field from the manifest meta-data named after it (see MetaDataName).
  static BRDAnalyticsDataClass readDataClass(BRDPlatformType type);
  // Build-time tool: writes the configuration into the Android plugin's manifest below
  // `dataFolder`. Android only; `cfgFilePath` is not used.
  static void saveDataClass(const BRDAnalyticsDataClass& data, BRDPlatformType type, const std::string& cfgFilePath,
                            const std::filesystem::path& dataFolder);
  // "af_appid" -> "AF_APPID"; "um_appid" -> "UMENG_APPKEY".
  static std::string MetaDataName(std::string_view fieldName);
};
