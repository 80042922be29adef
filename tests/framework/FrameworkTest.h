/*
 * Gives each framework test an engine, a resource folder and preferences of its own, and removes
 * them afterwards. The constructor sets up folder, resource roots and preferences before it makes
 * the engine, and the destructor takes the engine down first. A test writes the files it needs,
 * then calls LoadServices, which loads a generated scene and starts GameApp from it. From there
 * the test drives time itself through RunFrame. App() is null until LoadServices has succeeded.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/assets/SceneLoader.h"
#include "engine/platform/FrameInput.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "framework/GameApp.h"
#include "game/GameRegistration.h"

// A test of the application framework: a fresh engine of its own, a temporary folder searched
// before the shipped resources (so the real screen templates and tables are found, and the test
// can add or shadow files), and the player preferences kept in that folder.
class FrameworkTest : public ::testing::Test {
 protected:
  // The default seed is the same for each test, so a run's random choices can be repeated. The
  // engine is made last, when the folders it may read from are already in place.
  explicit FrameworkTest(engine::EngineSettings settings = {.seed = 7}) : m_root(MakeRoot()), m_settings(settings) {
    // Starts from the default roots, so that a folder added earlier in the same process is not
    // searched as well.
    engine::ResourceRoots::ResetToDefaults();
    engine::ResourceRoots::Prepend(m_root);
    engine::PlayerPrefs::SetStorageDirectory(m_root / "prefs");
    RegisterGame();
    m_engine = std::make_unique<engine::Engine>(m_settings);
  }
  ~FrameworkTest() override {
    // The engine and its objects go while the folder and the preferences are still there for
    // anything that uses them on the way out.
    m_engine.reset();
    engine::PlayerPrefs::SetStorageDirectory({});
    engine::ResourceRoots::ResetToDefaults();
    // With an error code, remove_all reports failure through it instead of throwing, which would
    // end the process if it left a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  void WriteFile(const std::string& relativePath, std::string_view bytes) const {
    const auto path = m_root / relativePath;
    // Creates missing folders on the way, so a test may name any path below the root.
    std::filesystem::create_directories(path.parent_path());
    // Truncating lets a test write the same path again with new content. Binary mode keeps the
    // bytes as given, which the names table depends on.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
  }
  // Removing a file that does not exist is not an error.
  void RemoveFile(const std::string& relativePath) const { std::filesystem::remove(m_root / relativePath); }

  // A names table with the given names in file order (ids from 1), in the table file format.
  void WriteNamesTable(const std::vector<std::string>& names) const {
    std::string bytes;
    auto bigEndian = [&](std::uint32_t value, int width) {
      // Writes the highest byte first: with width 2 the shifts are 8 and 0, so 300 becomes the
      // bytes 1 and 44. Bits above the width are dropped, so a name may have at most 65527 bytes
      // for its row length to fit.
      for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(value >> shift));
    };
    bigEndian(static_cast<std::uint32_t>(names.size()), 4);
    for (std::size_t i = 0; i < names.size(); ++i) {
      bigEndian(static_cast<std::uint32_t>(2 + 4 + 2 + names[i].size()), 2);
      bigEndian(static_cast<std::uint32_t>(i + 1), 4);
      bigEndian(static_cast<std::uint32_t>(names[i].size() + 2), 2);
      bytes += names[i];
    }
    WriteFile("LocalModel/Names_table.bytes", bytes);
  }

  // The boot scene's services without the boot component: the test calls StartUp itself.
  // `layers` lists the layer roots the screen manager gets.
  void LoadServices(const std::string& layers = R"(["Boot/UI/First", "Boot/UI/Second"])") {
    // The scene is written to the test's folder first, because the loader finds it by name through
    // the resource roots.
    WriteFile("Scenes/Services.json", ServicesScene(layers));
    ASSERT_NE(engine::SceneLoader::Current().LoadScene("Services"), nullptr);
    // Must be looked up before the move below, which takes it out of the active scene.
    engine::GameObject* boot = engine::World::Current().ActiveScene()->FindRoot("Boot");
    ASSERT_NE(boot, nullptr);
    engine::GameObject::DontDestroyOnLoad(boot);  // as the boot component does
    m_app = boot->GetComponentInChildren<GameApp>(true);
    ASSERT_NE(m_app, nullptr);
    m_app->StartUp();
  }

  // Runs the engine's frame alone. The test calls the tick of GameApp or of a single manager
  // itself where it needs one.
  void RunFrame(float deltaSeconds = 1.0f / 60.0f) {
    engine::FrameInput frame;
    frame.deltaSeconds = deltaSeconds;
    m_engine->RunFrame(frame);
  }
  void RunFrames(int count, float deltaSeconds = 1.0f / 60.0f) {
    for (int i = 0; i < count; ++i) RunFrame(deltaSeconds);
  }
  // A new engine in place of the old one (which goes first, with all its objects).
  void RestartEngine() {
    // The old engine is destroyed before the new one is built, so two never exist at once;
    // assigning directly would build the new one first. The services are not loaded again here, so
    // LoadServices must follow before App() is used.
    m_engine.reset();
    m_engine = std::make_unique<engine::Engine>(m_settings);
  }

  engine::Engine& GetEngine() { return *m_engine; }
  const std::filesystem::path& Root() const { return m_root; }
  GameApp* App() const { return m_app; }

 private:
  // The process id keeps parallel test processes apart and the counter keeps the tests within one
  // process apart. Ids can be used again by the system, so a folder left by an earlier process is
  // emptied first.
  static std::filesystem::path MakeRoot() {
    static std::atomic<int> counter{0};
    auto root = std::filesystem::temp_directory_path() /
                ("bikerace-framework-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
  }

  // The layers text is pasted into the scene as it stands, so it must be a valid JSON array. The
  // references are paths from the root object Boot, so renaming or moving a child means changing
  // the paths that lead to it.
  static std::string ServicesScene(const std::string& layers) {
    return R"({"objects": [{
  "name": "Boot",
  "components": [{"type": "GameApp",
    "m_event": "Boot/Services", "m_data": "Boot/Services", "m_coroutine": "Boot/Services",
    "m_ui": "Boot/Services", "m_state": "Boot/Services", "m_table": "Boot/Services",
    "m_resources": "Boot/Services", "m_scene": "Boot/Services", "m_sound": "Boot/Services",
    "m_http": "Boot/Services"}],
  "children": [
    {"name": "Services", "components": [
      {"type": "EventSystemManager"},
      {"type": "DataModuleManager", "m_eventSystemManager": "Boot/Services"},
      {"type": "CoroutineManager", "m_agents": ["Boot/Hosts/0", "Boot/Hosts/1", "Boot/Hosts/2",
                                               "Boot/Hosts/3", "Boot/Hosts/4", "Boot/Hosts/5"]},
      {"type": "ViewModuleManager", "m_uiPool": "Boot/UI/Pool", "m_eventSystemManager": "Boot/Services",
       "m_layerObjects": )" +
           layers + R"(},
      {"type": "StateManager", "m_eventSystemManager": "Boot/Services"},
      {"type": "LocalModelManager"},
      {"type": "ResourcesManager", "m_agentCount": 2},
      {"type": "SceneManager", "m_agentCount": 1},
      {"type": "SoundManager", "m_agents": [{"m_audioSource": "Boot/Sound/UI"}, {"m_audioSource": "Boot/Sound/Background"},
                                    {"m_audioSource": "Boot/Sound/Effect"}]},
      {"type": "HttpManager"}]},
    {"name": "Hosts", "children": [
      {"name": "0", "components": [{"type": "CoroutionAgent"}]}, {"name": "1", "components": [{"type": "CoroutionAgent"}]},
      {"name": "2", "components": [{"type": "CoroutionAgent"}]}, {"name": "3", "components": [{"type": "CoroutionAgent"}]},
      {"name": "4", "components": [{"type": "CoroutionAgent"}]}, {"name": "5", "components": [{"type": "CoroutionAgent"}]}]},
    {"name": "Sound", "children": [
      {"name": "UI", "components": [{"type": "AudioSource"}]},
      {"name": "Background", "components": [{"type": "AudioSource", "loop": true}]},
      {"name": "Effect", "components": [{"type": "AudioSource"}]}]},
    {"name": "UI", "children": [
      {"name": "First", "components": [{"type": "UiRoot"}]},
      {"name": "Second", "components": [{"type": "UiRoot", "sortOrder": 1}]},
      {"name": "Pool", "components": [{"type": "UIPool", "m_loginUI": "Boot/UI/Pool/LoginUI",
        "m_loadingUI": "Boot/UI/Pool/LoadingUI", "m_levelUI": "Boot/UI/Pool/LevelUI", "m_winUI": "Boot/UI/Pool/WinUI",
        "m_matchUI": "Boot/UI/Pool/MatchUI", "m_failUI": "Boot/UI/Pool/FailUI"}],
       "children": [{"template": "Prefab/UI/LoginUI"}, {"template": "Prefab/UI/LoadingUI"},
                    {"template": "Prefab/UI/LevelUI"}, {"template": "Prefab/UI/WinUI"},
                    {"template": "Prefab/UI/MatchUI"}, {"template": "Prefab/UI/FailUI"}]}]}]}]})";
  }

  // Declared before the settings and the engine, and so initialised first; the constructor body
  // already uses it.
  std::filesystem::path m_root;
  engine::EngineSettings m_settings;
  std::unique_ptr<engine::Engine> m_engine;
  // Not owned: the component belongs to the Boot object and goes with the engine.
  GameApp* m_app = nullptr;
};
