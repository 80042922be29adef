#pragma once

#include <map>
#include <string>

#include "analytics/BRDAnalyticsEnvironment.h"
#include "engine/plugins/PluginType.h"
#include "engine/scene/Component.h"

// Forwards the game's analytics calls to the outside services found at run time, without linking
// to them. All operations are static; the component only marks where the bridge lives in a scene.
class BRDAnalyticsManager final : public engine::Component {
 public:
  inline static const std::string sdkVersion = "1.1.3";

  static void Initialize();
  static void track();
  static void setDebug(bool isEnabled);
  static void trackEvent(const std::string& eventId, const std::map<std::string, std::string>& eventInfo);
  static void trackEventPurchase(const std::string& productName, int amount, double price,
                                 const std::string& currencyType);
  static void stopTrack();

  // Replaces the environment and forgets what was discovered (closing the plugin libraries).
  static void Configure(BRDAnalyticsEnvironment environment);
  static const BRDAnalyticsEnvironment& Environment();

  static bool IsAppsFlyerEnable() { return isAppsFlyerEnable; }
  static bool IsUmengEnable() { return isUmengEnable; }

 private:
  static void checkSDKEnv();

  inline static bool isAppsFlyerEnable = false;
  inline static bool isUmengEnable = false;
  inline static engine::PluginType af_Type;
  inline static engine::PluginType umga_Type;
  inline static engine::PluginType umanalytics_Type;
  inline static engine::PluginType umCommon_Type;
};
