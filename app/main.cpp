#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/RunOptions.h"
#include "app/demo/PointerSteering.h"
#include "app/simulate/SimulationBatch.h"
#include "engine/app/Engine.h"
#include "engine/app/FatalError.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameDriver.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/GameRegistration.h"
#include "race/MapController.h"
#include "race/TrackListing.h"

namespace {

constexpr std::int64_t kDefaultHeadlessFrames = 600;

// The window where a display exists, otherwise headless; a headless run that wants screenshots
// draws through SDL's offscreen driver with the headless frame times.
// `sdl` is the platform when it draws (window or offscreen), `windowed` whether a player sees it;
// nullptr when the screenshots asked for cannot be drawn at all.
std::unique_ptr<engine::Platform> MakePlatform(const RunOptions& options, engine::ScriptedInput script,
                                               engine::SdlPlatform*& sdl, bool& windowed) {
  sdl = nullptr;
  windowed = false;
  // Screenshots are taken "after the frames asked for", so they need a frame count.
  const std::int64_t frames =
      options.frames >= 0 ? options.frames : (options.WantsScreenshots() ? kDefaultHeadlessFrames : -1);
  auto configure = [&](engine::SdlPlatform& platform) {
    if (!options.screenshot.empty()) platform.SetFinalScreenshot(options.screenshot);
    if (options.screenshotEvery > 0) platform.SetScreenshotSequence(options.screenshotEvery, options.screenshotFolder);
  };

  if (!options.headless && engine::SdlPlatform::DisplayAnnounced()) {
    engine::WindowSettings window;
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.frames = frames;
    if (auto platform = engine::SdlPlatform::Open(window, script)) {
      configure(*platform);
      sdl = platform.get();
      windowed = true;
      return platform;
    }
    engine::Log::Warning("No window could be opened; running headless");
  }
  if (options.WantsScreenshots()) {
    engine::WindowSettings offscreen;
    offscreen.width = options.windowWidth;
    offscreen.height = options.windowHeight;
    offscreen.offscreen = true;
    offscreen.vsync = false;
    offscreen.fixedFrameSeconds = options.frameTime;
    offscreen.frames = frames;
    if (auto platform = engine::SdlPlatform::Open(offscreen, script)) {
      configure(*platform);
      sdl = platform.get();
      return platform;
    }
    engine::Log::Error("Offscreen drawing unavailable; the screenshots asked for cannot be written");
    return nullptr;
  }
  engine::HeadlessSettings headless;
  headless.frameSeconds = options.frameTime;
  headless.frames = frames >= 0 ? frames : kDefaultHeadlessFrames;
  headless.screenWidth = options.windowWidth;
  headless.screenHeight = options.windowHeight;
  return std::make_unique<engine::HeadlessPlatform>(headless, std::move(script));
}

// The track generator of a loaded scene once it has built a track, else nullptr.
const MapController* FindBuiltTrack() {
  const MapController* found = nullptr;
  engine::World::Current().ForEachLoadedScene([&](engine::Scene& scene) {
    for (const auto& root : scene.Roots())
      if (!found)
        if (const auto* map = root->GetComponentInChildren<MapController>(true); map && map->m_StartBackgroundItem)
          found = map;
  });
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  if (auto exitCode = ParseRunOptions(argc, argv, options)) return *exitCode;

  engine::LogLevel level = engine::LogLevel::Info;
  engine::Log::ParseLevel(options.logLevel, level);
  engine::Log::SetLevel(level);
  if (!options.resources.empty()) engine::ResourceRoots::Prepend(options.resources);
  if (!options.prefsDir.empty()) engine::PlayerPrefs::SetStorageDirectory(options.prefsDir);
  if (options.simulate.enabled) return SimulationBatch::Run(options.simulate);

  engine::ScriptedInput script;
  if (!options.inputScript.empty()) {
    std::string error;
    auto loaded = engine::ScriptedInput::FromJsonFile(options.inputScript, error);
    if (!loaded) {
      engine::Log::Error(error);
      return EXIT_FAILURE;
    }
    script = std::move(*loaded);
  }

  engine::Engine engine(engine::EngineSettings{.seed = options.seed});
  RegisterGame();
  PointerSteering::Register();  // the EngineDemo scene's walker
  if (!engine::SceneLoader::Current().LoadScene(options.scene)) return EXIT_FAILURE;

  engine::SdlPlatform* drawing = nullptr;
  bool windowed = false;
  auto platform = MakePlatform(options, std::move(script), drawing, windowed);
  if (!platform) return EXIT_FAILURE;
  if (options.printTrack) {
    const MapController* track = nullptr;
    engine::FrameDriver::Run(engine, *platform, [&] { return (track = FindBuiltTrack()) != nullptr; });
    if (!track) {
      engine::Log::Error("No race track was built within the frames run");
      return EXIT_FAILURE;
    }
    std::cout << TrackListing::Format(*track) << std::flush;
    return EXIT_SUCCESS;
  }
  // Headless, a fatal error ends the run at once; a window stays open to show it.
  engine::FrameDriver::Run(engine, *platform, [&] { return !windowed && !engine::FatalError::Message().empty(); });
  if (!engine::FatalError::Message().empty()) return EXIT_FAILURE;
  if (options.WantsScreenshots() && !(drawing && drawing->ScreenshotsWritten())) {
    // A failed write has said why; a run that ended before the frame asked for has not.
    if (drawing && !options.screenshot.empty() && !drawing->FinalScreenshotTried())
      engine::Log::Error("Screenshot not written, the run ended before its frame was drawn: " + options.screenshot);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
