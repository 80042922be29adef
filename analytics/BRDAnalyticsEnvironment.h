#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "analytics/BRDPlatformType.h"

// Where the analytics bridge runs: settings that the program fills at start and tests choose.
struct BRDAnalyticsEnvironment {
  // The mobile platform the program runs on; none on a desktop, where the services are only
  // discovered, never initialised.
  std::optional<BRDPlatformType> platform;
  // Shared libraries standing for the services (see engine/plugins/PluginAbi.h); empty means the
  // program's own plugin folder.
  std::filesystem::path pluginFolder;
  // The manifest whose meta-data the configuration is read from; empty means the resource
  // "BRDAnalyticsSDK/Plugins/Android/brd_analytics_lib.plugin/AndroidManifest.xml".
  std::filesystem::path manifestFile;
};
