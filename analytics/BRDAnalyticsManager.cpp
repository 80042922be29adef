/*
 * Finds the AppsFlyer and Umeng services in plugin libraries at run time and forwards the game's
 * calls to them by method name. checkSDKEnv fills the static types and the two flags, and
 * Initialize then reads the keys and hands them to the services. The other operations test a flag,
 * look the method up on the stored type and invoke it, so they reach no service until a search has
 * succeeded. AppsFlyer is served before Umeng, and a method that cannot be found ends the
 * operation there, while a failed call is only logged.
 */
#include "analytics/BRDAnalyticsManager.h"

#include <charconv>
#include <memory>
#include <vector>

#include "analytics/BRDAnalyticsDataTool.h"
#include "engine/log/Log.h"
#include "engine/plugins/PluginFolder.h"
#include "engine/plugins/PluginMethod.h"

namespace {

using engine::Log;
using engine::PluginMethod;
using engine::PluginType;
using engine::PluginValue;

// Built on the first call, so it is ready even if a static initialiser in another file asks for
// it.
BRDAnalyticsEnvironment& TheEnvironment() {
  static BRDAnalyticsEnvironment environment;
  return environment;
}

// Owns the open plugin libraries. The types stored in the manager point to them, so a library must
// stay in this list as long as such a type is in use.
std::vector<std::unique_ptr<engine::PluginLibrary>>& Libraries() {
  static std::vector<std::unique_ptr<engine::PluginLibrary>> libraries;
  return libraries;
}

// A type that was never found has no library and yields a default PluginMethod; callers test
// IsValid before they invoke.
PluginMethod Find(const PluginType& type, std::string_view method) {
  return type.library ? type.library->FindMethod(type, method) : PluginMethod{};
}

// A service's own failure is logged with the method's name alone (never its arguments, which may
// be keys or ids) and the operation goes on.
void Call(const PluginMethod& method, const char* name, std::initializer_list<PluginValue> arguments) {
  if (!method.Invoke(std::span<const PluginValue>(arguments.begin(), arguments.size())))
    Log::Error(std::string("[BrindleSDK BRDAnalyticSDK]: ") + name + " call failed.");
}

bool OnMobile() { return TheEnvironment().platform.has_value(); }
// An empty optional equals no platform, so this is false on a desktop for either type.
bool OnPlatform(BRDPlatformType type) { return TheEnvironment().platform == type; }

// The shortest text that reads back as the same number, with a '.' in every locale.
std::string NumberText(double value) {
  // The shortest form of a double takes at most 24 characters, so the buffer has room to spare.
  // 4.5 becomes "4.5".
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc{} ? std::string(buffer, end) : std::string("0");
}

}  // namespace

void BRDAnalyticsManager::Configure(BRDAnalyticsEnvironment environment) {
  TheEnvironment() = std::move(environment);
  // With both flags down, the next Initialize or setDebug searches again, now in the new plugin
  // folder.
  isAppsFlyerEnable = false;
  isUmengEnable = false;
  // The types are reset before the libraries are closed, so none is left pointing to a destroyed
  // library.
  af_Type = umga_Type = umanalytics_Type = umCommon_Type = PluginType{};
  Libraries().clear();
}

const BRDAnalyticsEnvironment& BRDAnalyticsManager::Environment() { return TheEnvironment(); }

// Takes the first match for each type, since a slot is filled only while its library is null.
// Umeng counts as present only with GA, Analytics and UMCommon together, which may come from
// different libraries.
void BRDAnalyticsManager::checkSDKEnv() {
  // Libraries from an earlier search are kept and scanned again without being reopened. If none
  // was found, the folder is tried again on the next call.
  if (Libraries().empty()) {
    const auto& configured = TheEnvironment().pluginFolder;
    Libraries() = engine::PluginFolder::OpenAll(configured.empty() ? engine::PluginFolder::OfProgram() : configured);
  }
  auto umengComplete = [] { return umga_Type.library && umanalytics_Type.library && umCommon_Type.library; };
  for (const auto& library : Libraries()) {
    for (const PluginType& type : library->Types()) {
      if (!af_Type.library && type.name == "AppsFlyer") {
        af_Type = type;
        isAppsFlyerEnable = true;
      }
      if (!umengComplete() && type.nameSpace == "Umeng") {
        if (type.name == "GA" && !umga_Type.library) umga_Type = type;
        else if (type.name == "Analytics" && !umanalytics_Type.library) umanalytics_Type = type;
        else if (type.name == "UMCommon" && !umCommon_Type.library) umCommon_Type = type;
      }
      // Present as soon as the third class is found, not only when a later type is visited.
      if (umengComplete()) isUmengEnable = true;
      // With both services complete, the remaining types and libraries need no visit.
      if (isAppsFlyerEnable && isUmengEnable) return;
    }
  }
}

void BRDAnalyticsManager::Initialize() {
  // The search runs only while neither service is known; once one has been found, later calls keep
  // the result.
  if (!isAppsFlyerEnable && !isUmengEnable) checkSDKEnv();
  // On a desktop the flags are already set at this point, but no key is read and no service is
  // initialised.
  if (!OnMobile()) return;
  BRDAnalyticsDataClass data;
  if (OnPlatform(BRDPlatformType::Plat_ANDROID)) {
    data = BRDAnalyticsDataTool::readDataClass(BRDPlatformType::Plat_ANDROID);
    if (!data.af_appid.empty() && !data.af_devenv.empty() && isAppsFlyerEnable) {
      const PluginMethod setKey = Find(af_Type, "setAppsFlyerKey");
      if (!setKey.IsValid()) return Log::Error("AppsFlyer.setAppsFlyerKey method not found !");
      Call(setKey, "AppsFlyer.setAppsFlyerKey", {data.af_devenv});
      const PluginMethod init = Find(af_Type, "init");
      // One argument is passed below, so an init with another number of parameters is treated as
      // not found.
      if (!init.IsValid() || init.ParameterKinds().size() != 1) return Log::Error("AppsFlyer.init method not found !");
      Call(init, "AppsFlyer.init", {data.af_devenv});
      const PluginMethod setAppId = Find(af_Type, "setAppID");
      if (!setAppId.IsValid()) return Log::Error("AppsFlyer.setAppID method not found !");
      Call(setAppId, "AppsFlyer.setAppID", {data.af_appid});
    } else if (data.af_appid.empty() || data.af_devenv.empty()) {
      // Logged only when a key is missing. If the keys are there but the service is not, this step
      // passes silently.
      Log::Error("[BrindleSDK BRDAnalyticSDK]: Can't found AppsFlyer params. Not initialize.");
    }
  }
  if (data.um_appid.empty()) {
    Log::Error("[BrindleSDK BRDAnalyticSDK]: Can't found UMCommon params. Not initialize.");
    return;
  }
  if (isUmengEnable) {
    const PluginMethod init = Find(umCommon_Type, "Init");
    if (!init.IsValid()) return Log::Error("UMCommon.Init method not found !");
    Call(init, "UMCommon.Init", {data.um_appid, std::string("umeng"), std::int64_t{0}, std::monostate{}});
  }
}

void BRDAnalyticsManager::track() {
  // The launch call goes out on iOS only, while Umeng's start depends on its flag alone.
  if (isAppsFlyerEnable && OnPlatform(BRDPlatformType::Plat_IOS)) {
    const PluginMethod launch = Find(af_Type, "trackAppLaunch");
    if (!launch.IsValid()) return Log::Error("AppsFlyer.trackAppLaunch method not found !");
    Call(launch, "AppsFlyer.trackAppLaunch", {});
  }
  if (isUmengEnable) {
    const PluginMethod start = Find(umanalytics_Type, "Start");
    if (!start.IsValid()) return Log::Error("Analytics.Start method not found !");
    Call(start, "Analytics.Start", {});
  }
}

void BRDAnalyticsManager::setDebug(bool isEnabled) {
  // Searches just as Initialize does, so debug output can be switched on before Initialize has
  // run.
  if (!isAppsFlyerEnable && !isUmengEnable) checkSDKEnv();
  if (isAppsFlyerEnable) {
    const PluginMethod debug = Find(af_Type, "setIsDebug");
    if (!debug.IsValid()) return Log::Error("AppsFlyer.setIsDebug method not found");
    Call(debug, "AppsFlyer.setIsDebug", {isEnabled});
  }
  if (isUmengEnable) {
    const PluginMethod logging = Find(umanalytics_Type, "SetLogEnabled");
    if (!logging.IsValid()) return Log::Error("Analytics.SetLogEnabled method not found");
    Call(logging, "Analytics.SetLogEnabled", {isEnabled});
  }
}

void BRDAnalyticsManager::trackEvent(const std::string& eventId, const std::map<std::string, std::string>& eventInfo) {
  if (isAppsFlyerEnable) {
    const PluginMethod rich = Find(af_Type, "trackRichEvent");
    if (!rich.IsValid()) return Log::Error("AppsFlyer.trackRichEvent method not found");
    Call(rich, "AppsFlyer.trackRichEvent", {eventId, eventInfo});
  }
  if (isUmengEnable) {
    const PluginMethod event = Find(umanalytics_Type, "Event");
    // The kinds must read exactly "sm", in step with the string and the string map passed below.
    if (!event.IsValid() || event.ParameterKinds() != "sm") return Log::Error("Analytics.Event method not found !");
    Call(event, "Analytics.Event", {eventId, eventInfo});
  }
}

// `price` is the total for the whole amount. With price 9 and amount 2 both services get 4.5:
// AppsFlyer as the text "4.5", Umeng as a number beside the amount 2.
void BRDAnalyticsManager::trackEventPurchase(const std::string& productName, int amount, double price,
                                             const std::string& currencyType) {
  // Keeps the division below from a zero divisor, and keeps negative amounts out of the reports.
  if (amount <= 0) {
    Log::Error("[BrindleSDK BRDAnalyticSDK]: purchase amount must be above 0; not reported.");
    return;
  }
  // One unit price for both services.
  const double unitPrice = price / static_cast<double>(amount);
  if (isAppsFlyerEnable) {
    const PluginMethod rich = Find(af_Type, "trackRichEvent");
    if (!rich.IsValid()) return Log::Error("AppsFlyer.trackRichEvent method not found");
    Call(rich, "AppsFlyer.trackRichEvent",
         {std::string("af_purchase"), engine::PluginStringMap{{"af_content_id", productName},
                                                              {"af_price", NumberText(unitPrice)},
                                                              {"af_currency", currencyType}}});
  }
  if (isUmengEnable) {
    const PluginMethod buy = Find(umga_Type, "Buy");
    if (!buy.IsValid()) return Log::Error("GA.Buy method not found !");
    Call(buy, "GA.Buy", {productName, std::int64_t{amount}, unitPrice});
  }
}

// Concerns AppsFlyer alone. No flag changes, so later trackEvent calls are still forwarded to the
// services found.
void BRDAnalyticsManager::stopTrack() {
  if (!isAppsFlyerEnable) return;
  const PluginMethod stop = Find(af_Type, "stopTracking");
  if (!stop.IsValid()) return Log::Error("AppsFlyer.stopTracking method not found !");
  Call(stop, "AppsFlyer.stopTracking", {});
}
