/*
 * Drives BRDAnalyticsManager and its helpers against small recording libraries and compares what
 * the services were told, in order. The manager is static, so a test calls Use() to choose plugin
 * folder, platform and manifest, runs manager calls, then reads the record back through CallsOf().
 * Configure() makes the manager forget earlier discovery, which is why Use() can be called again
 * in the middle of a test. Log lines are gathered in m_log and compared beside the calls. The last
 * test opens a plugin folder directly, without the manager.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analytics/BRDAnalyticsDataTool.h"
#include "analytics/BRDAnalyticsGUI.h"
#include "analytics/BRDAnalyticsManager.h"
#include "engine/log/LogRecorder.h"
#include "engine/plugins/PluginFolder.h"
#include "engine/scene/GameObject.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPlugins = fs::path(BIKERACE_BINARY_DIR) / "tests/analytics-plugins";
// Distinctive values, so that ExpectNoSecretLogged() does not match ordinary log text by chance.
constexpr const char* kAppId = "app-id-4711";
constexpr const char* kDevKey = "dev-key-secret";
constexpr const char* kUmengKey = "umeng-key-secret";

// The calls a test service recorded, one per line; empty when its library is not in the folder.
std::vector<std::string> CallsOf(const fs::path& library) {
  std::vector<std::string> lines;
  // RTLD_NOLOAD yields a handle only if the program has already loaded the library, so asking for
  // the record never loads a service itself.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return lines;
  auto calls = reinterpret_cast<const char* (*)()>(dlsym(handle, "bikerace_test_calls"));
  std::istringstream text(calls ? calls() : "");
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // dlopen added a reference even with RTLD_NOLOAD; this gives it back, and the lines are already
  // copied out.
  dlclose(handle);
  return lines;
}

// An empty argument still writes its entry, with an empty value, which is how the tests make a
// parameter missing. Values go in unescaped, so they must hold no quotes or other XML markup.
std::string Manifest(const std::string& appId, const std::string& devKey, const std::string& umengKey) {
  auto entry = [](const char* name, const std::string& value) {
    return std::string("    <meta-data android:name=\"") + name + "\" android:value=\"" + value + "\"/>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n  <application>\n" +
         entry("AF_APPID", appId) + entry("AF_DEVENV", devKey) + entry("UMENG_APPKEY", umengKey) +
         "  </application>\n</manifest>\n";
}

class AnalyticsBridgeTest : public EngineTest {
 protected:
  AnalyticsBridgeTest() { WriteFile("AndroidManifest.xml", Manifest(kAppId, kDevKey, kUmengKey)); }
  // The configuration is static and would otherwise carry over into the next test.
  ~AnalyticsBridgeTest() override { BRDAnalyticsManager::Configure({}); }

  // Points the manager at one case and empties the records, so later call counts start from zero.
  // An empty platform stands for a desktop.
  void Use(const std::string& pluginCase, std::optional<BRDPlatformType> platform = BRDPlatformType::Plat_ANDROID) {
    m_case = kPlugins / pluginCase;
    BRDAnalyticsManager::Configure({platform, m_case, Root() / "AndroidManifest.xml"});
    for (const char* name : {"appsflyer.so", "umeng.so"}) {
      // Clear what an earlier test left in a library that is still loaded.
      if (void* handle = dlopen((m_case / name).c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        if (auto clear = reinterpret_cast<void (*)()>(dlsym(handle, "bikerace_test_clear"))) clear();
        dlclose(handle);
      }
    }
  }
  std::vector<std::string> AppsFlyerCalls() const { return CallsOf(m_case / "appsflyer.so"); }
  std::vector<std::string> UmengCalls() const { return CallsOf(m_case / "umeng.so"); }
  // What the scene's bridge component does when it is created.
  static void StartUp() {
    // With both services on Android these four steps make five AppsFlyer calls (three from
    // Initialize(), then debug and the event; track() adds none) and four Umeng calls, one per
    // step. Later size checks rest on these counts.
    BRDAnalyticsManager::Initialize();
    BRDAnalyticsManager::track();
    BRDAnalyticsManager::setDebug(true);
    BRDAnalyticsManager::trackEvent("af_starup", {{"count", "1"}});
  }
  void ExpectNoSecretLogged() const {
    for (const auto& line : m_log.Texts())
      for (const char* secret : {kAppId, kDevKey, kUmengKey}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }

  engine::LogRecorder m_log;
  fs::path m_case;
};

TEST_F(AnalyticsBridgeTest, WithBothServicesStartUpAndRaceStartReachEachInOrder) {
  Use("both");
  StartUp();
  BRDAnalyticsManager::trackEvent("af_level", {{"number", "1"}});
  EXPECT_TRUE(BRDAnalyticsManager::IsAppsFlyerEnable());
  EXPECT_TRUE(BRDAnalyticsManager::IsUmengEnable());
  EXPECT_EQ(AppsFlyerCalls(), (std::vector<std::string>{
                                  "AppsFlyer.setAppsFlyerKey(dev-key-secret)",
                                  "AppsFlyer.init(dev-key-secret)",
                                  "AppsFlyer.setAppID(app-id-4711)",
                                  "AppsFlyer.setIsDebug(true)",
                                  "AppsFlyer.trackRichEvent(af_starup,{count=1})",
                                  "AppsFlyer.trackRichEvent(af_level,{number=1})",
                              }));
  EXPECT_EQ(UmengCalls(), (std::vector<std::string>{
                              "UMCommon.Init(umeng-key-secret,umeng,0,null)",
                              "Analytics.Start()",
                              "Analytics.SetLogEnabled(true)",
                              "Analytics.Event(af_starup,{count=1})",
                              "Analytics.Event(af_level,{number=1})",
                          }));
  EXPECT_TRUE(m_log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(AnalyticsBridgeTest, WithNeitherServiceOnlyMissingParametersAreReported) {
  Use("neither");
  StartUp();
  EXPECT_TRUE(m_log.Texts(engine::LogLevel::Error).empty()) << "values present, nothing to say";

  WriteFile("AndroidManifest.xml", Manifest("", "", ""));
  // Configured again after the manifest changed, so that the second start-up works from the empty
  // values.
  Use("neither");
  StartUp();
  BRDAnalyticsManager::trackEvent("af_level", {{"number", "1"}});
  // Two lines although five manager calls ran: only Initialize() reports missing parameters, once
  // per service.
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Error),
            (std::vector<std::string>{"[BrindleSDK BRDAnalyticSDK]: Can't found AppsFlyer params. Not initialize.",
                                      "[BrindleSDK BRDAnalyticSDK]: Can't found UMCommon params. Not initialize."}));
  EXPECT_FALSE(BRDAnalyticsManager::IsAppsFlyerEnable());
  EXPECT_FALSE(BRDAnalyticsManager::IsUmengEnable());
}

TEST_F(AnalyticsBridgeTest, OneServiceAloneIsFoundEvenWhenItsLastClassEndsTheLastLibrary) {
  Use("umeng");
  StartUp();
  EXPECT_FALSE(BRDAnalyticsManager::IsAppsFlyerEnable());
  EXPECT_TRUE(BRDAnalyticsManager::IsUmengEnable());
  EXPECT_EQ(UmengCalls().size(), 4u);

  // Switching folders must drop the Umeng methods found a moment ago, even though that library may
  // still be loaded in the process.
  Use("appsflyer");
  StartUp();
  EXPECT_TRUE(BRDAnalyticsManager::IsAppsFlyerEnable());
  EXPECT_FALSE(BRDAnalyticsManager::IsUmengEnable());
  EXPECT_EQ(AppsFlyerCalls().size(), 5u);
}

TEST_F(AnalyticsBridgeTest, AnEmptyDeveloperKeySkipsAppsFlyerButStillStartsUmeng) {
  WriteFile("AndroidManifest.xml", Manifest(kAppId, "", kUmengKey));
  Use("both");
  BRDAnalyticsManager::Initialize();
  EXPECT_TRUE(AppsFlyerCalls().empty());
  // A single line, because Analytics.Start() comes from track(), which is not called here.
  EXPECT_EQ(UmengCalls(), std::vector<std::string>{"UMCommon.Init(umeng-key-secret,umeng,0,null)"});
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"[BrindleSDK BRDAnalyticSDK]: Can't found AppsFlyer params. Not initialize."});
}

TEST_F(AnalyticsBridgeTest, AMissingMethodEndsTheOperationWithItsError) {
  // Initialize() works through setAppsFlyerKey, init, setAppID and then Umeng, so the missing
  // third method leaves two calls recorded and the rest undone.
  Use("no-setappid");
  BRDAnalyticsManager::Initialize();
  EXPECT_EQ(AppsFlyerCalls(), (std::vector<std::string>{"AppsFlyer.setAppsFlyerKey(dev-key-secret)",
                                                        "AppsFlyer.init(dev-key-secret)"}));
  EXPECT_TRUE(UmengCalls().empty()) << "Umeng is not initialised after the missing method";
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Error), std::vector<std::string>{"AppsFlyer.setAppID method not found !"});
  // Other operations find what is there.
  BRDAnalyticsManager::trackEvent("af_level", {{"number", "1"}});
  // Umeng receives the event although its Init never ran: trackEvent() looks up the methods it
  // needs, not those of the set-up.
  EXPECT_EQ(UmengCalls(), std::vector<std::string>{"Analytics.Event(af_level,{number=1})"});
}

TEST_F(AnalyticsBridgeTest, ServicesThatFailAreLoggedWithoutKeysAndTheCallsGoOn) {
  Use("failing");
  StartUp();
  BRDAnalyticsManager::trackEvent("af_level", {{"number", "1"}});
  // Five start-up calls plus the level event: a failing call is recorded and the next one still
  // runs. Umeng has four plus one in the same way.
  EXPECT_EQ(AppsFlyerCalls().size(), 6u);
  EXPECT_EQ(UmengCalls().size(), 5u);
  EXPECT_TRUE(m_log.Contains("[BrindleSDK BRDAnalyticSDK]: AppsFlyer.setAppsFlyerKey call failed."));
  EXPECT_TRUE(m_log.Contains("[BrindleSDK BRDAnalyticSDK]: Analytics.Event call failed."));
  // The failing calls carried the keys as arguments, so their error lines are where a key could
  // slip out.
  ExpectNoSecretLogged();
}

TEST_F(AnalyticsBridgeTest, PlatformsDecideWhatIsInitialised) {
  Use("both", BRDPlatformType::Plat_IOS);
  StartUp();
  // iOS reads no configuration: no AppsFlyer set-up, the Umeng key counts as missing.
  EXPECT_EQ(AppsFlyerCalls(), (std::vector<std::string>{"AppsFlyer.trackAppLaunch()", "AppsFlyer.setIsDebug(true)",
                                                        "AppsFlyer.trackRichEvent(af_starup,{count=1})"}));
  // Without a key Umeng gets no Init, so its record opens with the call from track().
  EXPECT_EQ(UmengCalls().front(), "Analytics.Start()");
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"[BrindleSDK BRDAnalyticSDK]: Can't found UMCommon params. Not initialize."});

  // Drops the iOS error, since the desktop half expects an empty error list.
  m_log.Clear();
  Use("both", std::nullopt);  // a desktop: discovery only
  BRDAnalyticsManager::Initialize();
  // The flag tells that the library was found, not that it was set up.
  EXPECT_TRUE(BRDAnalyticsManager::IsAppsFlyerEnable());
  EXPECT_TRUE(AppsFlyerCalls().empty());
  EXPECT_TRUE(UmengCalls().empty());
  EXPECT_TRUE(m_log.Texts(engine::LogLevel::Error).empty());
}

TEST_F(AnalyticsBridgeTest, PurchaseGivesBothServicesOneUnitPriceInEveryLocale) {
  Use("both");
  BRDAnalyticsManager::Initialize();
  Use("both");
  BRDAnalyticsManager::setDebug(false);  // discovers again after the reset
  // A locale with a decimal comma where the machine has one; the report must not change.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // The total is divided by the amount: 10.0 / 4 = 2.5 per unit, which a decimal-comma locale
  // would print as 2,5.
  BRDAnalyticsManager::trackEventPurchase("coins", 4, 10.0, "USD");
  // setlocale acts on the whole process, so the numeric locale is put back before anything else
  // runs.
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(AppsFlyerCalls().back(), "AppsFlyer.trackRichEvent(af_purchase,{af_content_id=coins;af_currency=USD;af_price=2.5})");
  EXPECT_EQ(UmengCalls().back(), "GA.Buy(coins,4,2.5)");

  const auto before = AppsFlyerCalls().size();
  // An amount of 0 has no unit price, so the purchase is dropped and a message logged instead.
  BRDAnalyticsManager::trackEventPurchase("coins", 0, 10.0, "USD");
  EXPECT_EQ(AppsFlyerCalls().size(), before);
  EXPECT_TRUE(m_log.Contains("[BrindleSDK BRDAnalyticSDK]: purchase amount must be above 0; not reported."));
}

TEST_F(AnalyticsBridgeTest, TheSceneComponentStartsTheBridgeWhenCreated) {
  Use("both");
  engine::GameObject* object = engine::GameObject::Create("Analytics");
  // No frame is run: creating the component must be enough to make the whole start-up sequence.
  object->AddComponent<BRDAnalyticsGUI>();
  EXPECT_EQ(AppsFlyerCalls().back(), "AppsFlyer.trackRichEvent(af_starup,{count=1})");
  EXPECT_EQ(UmengCalls().back(), "Analytics.Event(af_starup,{count=1})");
  ExpectNoSecretLogged();
}

TEST_F(AnalyticsBridgeTest, ManifestToolWritesKnownEntriesAndNothingOverAnUnreadableFile) {
  const fs::path folder = Root() / "data/BRDAnalyticsSDK/Plugins/Android/brd_analytics_lib.plugin";
  // The manifest has no AF_DEVENV entry: saving changes existing entries, adds none and logs the
  // one it could not place.
  WriteFile("data/BRDAnalyticsSDK/Plugins/Android/brd_analytics_lib.plugin/AndroidManifest.xml",
            "<manifest xmlns:android=\"x\"><application>"
            "<meta-data android:name=\"AF_APPID\" android:value=\"old\"/>"
            "<meta-data android:name=\"UMENG_APPKEY\" android:value=\"old\"/>"
            "</application></manifest>");
  BRDAnalyticsDataClass data{kAppId, kDevKey, kUmengKey};
  BRDAnalyticsDataTool::saveDataClass(data, BRDPlatformType::Plat_ANDROID, "unused", Root() / "data");
  // Reading goes through the configured manifest path, so it must point at the file just written.
  BRDAnalyticsManager::Configure({BRDPlatformType::Plat_ANDROID, kPlugins / "neither", folder / "AndroidManifest.xml"});
  const BRDAnalyticsDataClass read = BRDAnalyticsDataTool::readDataClass(BRDPlatformType::Plat_ANDROID);
  EXPECT_EQ(read.af_appid, kAppId);
  EXPECT_EQ(read.af_devenv, "") << "no entry to write it into";
  EXPECT_EQ(read.um_appid, kUmengKey);
  EXPECT_EQ(m_log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"BRDAnalyticsDataTool: the manifest has no meta-data entry AF_DEVENV"});
  ExpectNoSecretLogged();

  // A damaged manifest stays exactly as it was.
  const std::string damaged = "<manifest><application><meta-data";
  WriteFile("data/BRDAnalyticsSDK/Plugins/Android/brd_analytics_lib.plugin/AndroidManifest.xml", damaged);
  BRDAnalyticsDataTool::saveDataClass(data, BRDPlatformType::Plat_ANDROID, "unused", Root() / "data");
  std::ifstream in(folder / "AndroidManifest.xml");
  // Compared as a whole: a manifest that cannot be parsed must not be replaced by a partial one.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
  // Other platforms are not written at all.
  BRDAnalyticsDataTool::saveDataClass(data, BRDPlatformType::Plat_IOS, "unused", Root() / "ios");
  EXPECT_FALSE(fs::exists(Root() / "ios"));
}

TEST(PluginFolderTest, OnlyTheProgramsOwnFolderAndOnlyFilesNobodyElseMayWrite) {
  EXPECT_EQ(engine::PluginFolder::OfProgram().filename(), "plugins");
  // /proc/self/exe links to the running binary, so the folder is found beside it whatever the
  // working directory is.
  EXPECT_EQ(engine::PluginFolder::OfProgram().parent_path(), fs::read_symlink("/proc/self/exe").parent_path());

  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("bikerace-plugins-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(kPlugins / "both/appsflyer.so", folder / "appsflyer.so", fs::copy_options::overwrite_existing);
  std::ofstream(folder / "junk.so") << "not a library";
  // Set explicitly, since a umask could have left the new folder group-writable and OpenAll()
  // would then refuse it.
  chmod(folder.c_str(), 0755);
  engine::LogRecorder log;
  auto libraries = engine::PluginFolder::OpenAll(folder);
  // The copied service is kept and junk.so, which is no library, is left out without stopping the
  // scan. The assertion guards the indexing below.
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_EQ(libraries[0]->Types().size(), 2u);
  EXPECT_EQ(libraries[0]->Types()[1].FullName(), "AppsFlyer");
  EXPECT_EQ(libraries[0]->Types()[0].FullName(), "Other.Helper");
  EXPECT_FALSE(libraries[0]->FindMethod(libraries[0]->Types()[1], "noSuchMethod").IsValid());
  EXPECT_EQ(libraries[0]->FindMethod(libraries[0]->Types()[1], "trackRichEvent").ParameterKinds(), "sm");

  chmod(folder.c_str(), 0775);
  EXPECT_TRUE(engine::PluginFolder::OpenAll(folder).empty()) << "a group-writable folder is refused";
  // The folder is made acceptable again so that the next refusal comes from the library's own
  // mode.
  chmod(folder.c_str(), 0755);
  chmod((folder / "appsflyer.so").c_str(), 0666);
  EXPECT_TRUE(engine::PluginFolder::OpenAll(folder).empty()) << "a world-writable library is refused";
  EXPECT_TRUE(engine::PluginFolder::OpenAll(folder / "missing").empty());
  fs::remove_all(folder);
}

}  // namespace
