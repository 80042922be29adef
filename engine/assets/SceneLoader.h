#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AsyncOperation.h"

namespace engine {

class Engine;
class JsonDocument;
class Scene;

enum class LoadSceneMode {
  Single,    // replaces every loaded scene; objects marked to survive scene loads stay
  Additive,  // adds to the loaded scenes
};

// A scene load or unload in progress. A load reads and parses on the background worker (progress
// 0.5 while that runs), is ready to activate at a later frame (0.9) and builds its objects at the
// frame after that.
class SceneOperation final : public AsyncOperation {
 public:
  const std::string& SceneName() const { return m_name; }
  // The loaded scene while it stays loaded; nullptr before, after a failure and once unloaded.
  Scene* GetScene() const;

 private:
  friend class SceneLoader;
  struct Parsed {
    std::shared_ptr<JsonDocument> document;
    std::string file;
    std::string error;
  };
  enum class Stage { Reading, Ready, Unloading };
  std::string m_name;
  LoadSceneMode m_mode = LoadSceneMode::Single;
  Stage m_stage = Stage::Reading;
  std::future<Parsed> m_future;
  Parsed m_parsed;
  int m_sceneHandle = -1;  // the loaded scene, found again by handle: a later load may unload it
};

// Scenes by name: "Game" is resources/Scenes/Game.json.
class SceneLoader {
 public:
  explicit SceneLoader(Engine& engine);
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;
  ~SceneLoader();

  static SceneLoader& Current();
  static bool Exists(std::string_view name);

  // Loads at once; nullptr and an error line when the name is unknown or the file is damaged.
  // Single mode is refused during a frame (it would free the calling object): use LoadSceneAsync.
  Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // nullptr (and an error line) when no scene has that name.
  std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
  // nullptr (and an error line) when no loaded scene has that name.
  std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);
  void Poll();

 private:
  static SceneOperation::Parsed ReadAndParse(const std::string& name);
  Scene* Activate(const std::string& name, LoadSceneMode mode, SceneOperation::Parsed& parsed, std::string& error);

  Engine& m_engine;
  std::vector<std::shared_ptr<SceneOperation>> m_pending;
};

}  // namespace engine
