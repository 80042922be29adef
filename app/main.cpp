#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "app/RunOptions.h"
#include "app/autoplay/Autoplayer.h"
#include "app/autoplay/RaceResultWatcher.h"
#include "app/autoplay/SoakCounters.h"
#include "app/autoplay/StateDigest.h"
#include "app/demo/PointerSteering.h"
#include "app/simulate/SimulationBatch.h"
#include "engine/app/Engine.h"
#include "engine/app/FatalError.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioListener.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameDriver.h"
#include "engine/platform/FrameInput.h"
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
// An autoplayed run's final screenshot waits this long on the last result screen for its rows to
// slide in.
constexpr std::int64_t kResultSettleFrames = 120;

// The window where a display exists, otherwise headless; a headless run that wants screenshots
// draws through SDL's offscreen driver with the headless frame times.
// `sdl` is the platform when it draws (window or offscreen), `windowed` whether a player sees it;
// nullptr when the screenshots asked for cannot be drawn at all.
// `frames`: the frames asked for, -1 when the run decides (the window: until it is closed).
std::unique_ptr<engine::Platform> MakePlatform(const RunOptions& options, std::int64_t frames,
                                               engine::ScriptedInput script, engine::SdlPlatform*& sdl,
                                               bool& windowed) {
  sdl = nullptr;
  windowed = false;
  // Screenshots are taken "after the frames asked for", so they need a frame count; an autoplayed
  // run ends when its races are played, and its final screenshot is of the result screen then.
  if (frames < 0 && options.WantsScreenshots() && !options.autoplay) frames = kDefaultHeadlessFrames;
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

  // A batch's races would each log their screens and states between the progress line and the
  // summary; a designer asks for them with --log-level.
  engine::LogLevel level = options.simulate.enabled ? engine::LogLevel::Warning : engine::LogLevel::Info;
  if (!options.logLevel.empty()) engine::Log::ParseLevel(options.logLevel, level);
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

  // Sound goes to a device only for a player at a window; a headless run needs none.
  engine::AudioListener::SetDeviceOutput(!options.headless && engine::SdlPlatform::DisplayAnnounced());
  engine::Engine engine(engine::EngineSettings{.seed = options.seed});
  RegisterGame();
  PointerSteering::Register();  // the EngineDemo scene's walker
  if (!engine::SceneLoader::Current().LoadScene(options.scene)) return EXIT_FAILURE;

  // How many frames: as asked; else where a recorded script ends; else, autoplaying, until the
  // races are played.
  std::int64_t frames = options.frames;
  if (frames < 0 && script.EndFrame()) frames = *script.EndFrame();
  if (frames < 0 && options.autoplay && (options.headless || !engine::SdlPlatform::DisplayAnnounced()))
    frames = engine::ScriptedInput::kLastFrame;

  engine::SdlPlatform* drawing = nullptr;
  bool windowed = false;
  auto platform = MakePlatform(options, frames, std::move(script), drawing, windowed);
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

  std::optional<Autoplayer> autoplayer;
  if (options.autoplay) autoplayer.emplace(options.seed.value_or(1));
  engine::ScriptedInput recording;
  std::ofstream digest;
  if (!options.recordDigest.empty()) {
    digest.open(options.recordDigest, std::ios::trunc);
    if (!digest) {
      engine::Log::Error(options.recordDigest + ": cannot write the digest");
      return EXIT_FAILURE;
    }
  }
  std::int64_t frame = 0;  // the frame being run, counted as input scripts count
  bool racesPlayed = false;
  auto input = [&](engine::FrameInput& in) {
    // Once its races are played the autoplayer lets go, so the result screen stays for its picture.
    if (autoplayer && !racesPlayed) autoplayer->Fill(in);
    if (!options.recordInput.empty()) recording.Record(frame, in);
  };
  RaceResultWatcher results;
  auto stop = [&] {
    if (digest.is_open()) digest << frame << ' ' << std::hex << StateDigest::Now() << std::dec << '\n';
    ++frame;
    if (auto result = results.Observe()) {
      std::cout << result->Line() << std::endl;
      if (autoplayer) engine::Log::Info("race " + std::to_string(result->race) + ", result screen open: " + SoakCounters::Sample().Line());
      if (autoplayer && results.Races() >= options.races) {
        racesPlayed = true;
        // The result screen settles for the final screenshot; the platform then ends the run.
        if (drawing && !options.screenshot.empty()) {
          drawing->EndAfterFrames(kResultSettleFrames);
          return false;
        }
        return true;
      }
    }
    if (autoplayer && !autoplayer->Failure().empty()) return true;
    // Headless, a fatal error ends the run at once; a window stays open to show it.
    return !windowed && !engine::FatalError::Message().empty();
  };
  engine::FrameDriver::Run(engine, *platform, stop, input);

  bool ok = engine::FatalError::Message().empty();
  if (!options.recordInput.empty()) {
    recording.EndAt(frame);
    std::string error;
    if (!recording.WriteJsonFile(options.recordInput, error)) {
      engine::Log::Error(error);
      ok = false;
    }
  }
  if (digest.is_open()) {
    digest.close();
    if (!digest) {
      engine::Log::Error(options.recordDigest + ": writing the digest failed");
      ok = false;
    }
  }
  if (autoplayer && !racesPlayed) {
    // A stall has said why already; a run cut short by its frames or its window has not.
    if (autoplayer->Failure().empty())
      engine::Log::Error("autoplay: " + std::to_string(results.Races()) + " of " + std::to_string(options.races) +
                         " races played when the run ended");
    ok = false;
  }
  if (!ok) return EXIT_FAILURE;
  if (options.WantsScreenshots() && !(drawing && drawing->ScreenshotsWritten())) {
    // A failed write has said why; a run that ended before the frame asked for has not.
    if (drawing && !options.screenshot.empty() && !drawing->FinalScreenshotTried())
      engine::Log::Error("Screenshot not written, the run ended before its frame was drawn: " + options.screenshot);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
