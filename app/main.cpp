#include <cstdlib>

#include "app/RunOptions.h"
#include "engine/app/Engine.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/SceneLoader.h"
#include "engine/log/Log.h"
#include "engine/platform/FrameDriver.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

constexpr std::int64_t kDefaultHeadlessFrames = 600;

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  if (auto exitCode = ParseRunOptions(argc, argv, options)) return *exitCode;

  engine::LogLevel level = engine::LogLevel::Info;
  engine::Log::ParseLevel(options.logLevel, level);
  engine::Log::SetLevel(level);
  if (!options.resources.empty()) engine::ResourceRoots::Prepend(options.resources);
  if (!options.prefsDir.empty()) engine::PlayerPrefs::SetStorageDirectory(options.prefsDir);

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
  if (!engine::SceneLoader::Current().LoadScene(options.scene)) return EXIT_FAILURE;

  engine::HeadlessSettings headless;
  headless.frameSeconds = options.frameTime;
  headless.frames = options.frames >= 0 ? options.frames : kDefaultHeadlessFrames;
  engine::HeadlessPlatform platform(headless, std::move(script));
  engine::FrameDriver::Run(engine, platform);
  return EXIT_SUCCESS;
}
