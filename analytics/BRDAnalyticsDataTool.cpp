/*
 * Carries the analytics configuration between its struct and Android manifest meta-data. Reading
 * and saving both walk kFields and turn each field name into an entry name with MetaDataName, so a
 * field added to that table is picked up by both. Reading goes through BRDMainCfgUtils, while
 * saving edits the plugin manifest below the given data folder.
 */
#include "analytics/BRDAnalyticsDataTool.h"

#include <cctype>
#include <system_error>

#include "analytics/BRDMainCfgUtils.h"
#include "engine/log/Log.h"
#include "engine/manifest/AndroidManifest.h"

std::string BRDAnalyticsDataTool::MetaDataName(std::string_view fieldName) {
  std::string name(fieldName == "um_appid" ? std::string_view("umeng_appkey") : fieldName);
  // toupper is undefined for negative values, hence the step through unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

BRDAnalyticsDataClass BRDAnalyticsDataTool::readDataClass(BRDPlatformType) {
  BRDAnalyticsDataClass data;
  for (const auto& field : BRDAnalyticsDataClass::kFields)
    data.*field.member = BRDMainCfgUtils::getStringObject(MetaDataName(field.name));
  return data;
}

void BRDAnalyticsDataTool::saveDataClass(const BRDAnalyticsDataClass& data, BRDPlatformType type, const std::string&,
                                         const std::filesystem::path& dataFolder) {
  if (type != BRDPlatformType::Plat_ANDROID) return;
  const std::filesystem::path folder = dataFolder / "BRDAnalyticsSDK/Plugins/Android/brd_analytics_lib.plugin";
  // The error_code overload reports a failure without throwing, so control still reaches Load
  // below.
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::filesystem::path file = folder / "AndroidManifest.xml";
  engine::AndroidManifest manifest;
  std::string error;
  if (!manifest.Load(file, error)) {
    // Nothing is written over a manifest that could not be read.
    engine::Log::Error("BRDAnalyticsDataTool: manifest not saved: " + error);
    return;
  }
  // A missing entry is logged and the loop goes on, so the remaining fields are still set and
  // saved.
  for (const auto& field : BRDAnalyticsDataClass::kFields) {
    const std::string name = MetaDataName(field.name);
    // Only the entry's name is logged: the values are keys and ids.
    if (!manifest.SetMetaData(name, data.*field.member))
      engine::Log::Error("BRDAnalyticsDataTool: the manifest has no meta-data entry " + name);
  }
  if (!manifest.Save(file, error)) engine::Log::Error("BRDAnalyticsDataTool: manifest not saved: " + error);
}
