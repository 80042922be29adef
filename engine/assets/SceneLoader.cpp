/*
 * Loads and unloads scenes by name, at once or as operations that Poll moves forward. An
 * asynchronous load goes from Reading to Ready in one poll and becomes a scene in a later one; an
 * unload takes a single step. Both load paths share ReadAndParse, which uses no member and so may
 * run on the worker, and Activate, which changes the world. Operations stay in m_pending until
 * Poll finishes them, so Poll has to be called repeatedly.
 */
#include "engine/assets/SceneLoader.h"

#include "engine/app/Engine.h"
#include "engine/assets/PreloadedFiles.h"
#include "engine/assets/ResourceRoots.h"
#include "engine/core/BackgroundWorker.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/serialize/DocumentLoader.h"
#include "engine/serialize/JsonDocument.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

std::string ScenePath(std::string_view name) { return "Scenes/" + std::string(name); }

// A name is one path component: "Game" passes, "a/b" fails on the slash and ".." is refused by
// IsSafe as "Scenes/..".
bool IsSceneName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && ResourceRoots::IsSafe(ScenePath(name));
}

}  // namespace

Scene* SceneOperation::GetScene() const {
  // Searching by handle avoids dereferencing a scene that was unloaded; -1 stands for not loaded
  // yet or failed.
  if (m_sceneHandle < 0 || !Engine::HasCurrent()) return nullptr;
  for (Scene* scene : Engine::Current().GetWorld().LoadedScenes())
    if (scene->GetHandle() == m_sceneHandle) return scene;
  return nullptr;
}

SceneLoader::SceneLoader(Engine& engine) : m_engine(engine) {}

SceneLoader::~SceneLoader() {
  // Unloads carry no future, nor do loads whose result Poll has taken, and waiting on an invalid
  // future is undefined.
  for (auto& op : m_pending)
    if (op->m_future.valid()) op->m_future.wait();
}

SceneLoader& SceneLoader::Current() { return Engine::Current().GetScenes(); }

bool SceneLoader::Exists(std::string_view name) {
  return IsSceneName(name) && ResourceRoots::Resolve(ScenePath(name), {".json"}).has_value();
}

SceneOperation::Parsed SceneLoader::ReadAndParse(const std::string& name) {
  SceneOperation::Parsed parsed;
  auto file = ResourceRoots::Resolve(ScenePath(name), {".json"});
  if (!file) {
    // Reached even after Exists said yes, when the file goes away before the worker gets to it.
    parsed.error = "Scene \"" + name + "\" does not exist";
    return parsed;
  }
  parsed.file = file->string();
  PreloadedFiles::Note(parsed.file);
  // Building a scene only reads its document, so a preloaded one is shared.
  if (auto document = PreloadedFiles::Document(parsed.file)) {
    parsed.document = std::const_pointer_cast<JsonDocument>(document);
    return parsed;
  }
  auto bytes = PreloadedFiles::Bytes(parsed.file);
  if (!bytes) {
    parsed.error = parsed.file + ": cannot read the file";
    return parsed;
  }
  parsed.document = JsonDocument::Parse(*bytes, parsed.file, parsed.error);
  return parsed;
}

Scene* SceneLoader::Activate(const std::string& name, LoadSceneMode mode, SceneOperation::Parsed& parsed,
                             std::string& error) {
  if (!parsed.document) {
    error = parsed.error;
    return nullptr;
  }
  // Build everything first: a damaged scene leaves the loaded scenes as they were.
  std::vector<std::unique_ptr<GameObject>> roots;
  if (!DocumentLoader::BuildScene(*parsed.document, parsed.file, roots, error)) return nullptr;
  World& world = m_engine.GetWorld();
  // Runs before CreateScene, so the new scene is not among those unloaded.
  if (mode == LoadSceneMode::Single)
    for (Scene* loaded : world.LoadedScenes()) world.UnloadScene(*loaded);
  Scene& scene = world.CreateScene(name);
  // An additive load becomes active only when no scene is; otherwise the active one stays.
  if (mode == LoadSceneMode::Single || !world.ActiveScene()) world.SetActiveScene(&scene);
  for (auto& root : roots) world.AddRoot(std::move(root), scene);
  return &scene;
}

Scene* SceneLoader::LoadScene(std::string_view name, LoadSceneMode mode) {
  if (!Exists(name)) {
    Log::Error("Scene \"" + std::string(name) + "\" does not exist");
    return nullptr;
  }
  if (mode == LoadSceneMode::Single && Time::InFrame()) {
    // Replacing every scene at once from inside a hook would free the caller under its feet.
    Log::Error("LoadScene(\"" + std::string(name) + "\") in single mode during a frame: use LoadSceneAsync");
    return nullptr;
  }
  auto parsed = ReadAndParse(std::string(name));
  std::string error;
  Scene* scene = Activate(std::string(name), mode, parsed, error);
  if (!scene) Log::Error(error);
  return scene;
}

std::shared_ptr<SceneOperation> SceneLoader::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  // Checked on the calling thread, so an unknown name gives nullptr at once; later failures arrive
  // through the operation's Finish.
  if (!Exists(name)) {
    Log::Error("Scene \"" + std::string(name) + "\" does not exist");
    return nullptr;
  }
  auto op = std::make_shared<SceneOperation>();
  op->m_name = std::string(name);
  op->m_mode = mode;
  op->MarkAsked(m_engine.GetClock());
  // A copy for the worker, so the task does not touch the operation.
  const std::string sceneName = op->m_name;
  op->m_future = m_engine.GetWorker().Submit([sceneName] { return ReadAndParse(sceneName); });
  m_pending.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneLoader::UnloadSceneAsync(std::string_view name) {
  if (!m_engine.GetWorld().FindScene(name)) {
    Log::Error("Scene \"" + std::string(name) + "\" is not loaded");
    return nullptr;
  }
  auto op = std::make_shared<SceneOperation>();
  op->m_name = std::string(name);
  // Starting at this stage bypasses the future, which is not set for an unload.
  op->m_stage = SceneOperation::Stage::Unloading;
  op->MarkAsked(m_engine.GetClock());
  op->SetProgress(0.5f);
  m_pending.push_back(op);
  return op;
}

void SceneLoader::Poll() {
  // Operations added by callbacks during this loop lie past count and wait for the next poll.
  const std::size_t count = m_pending.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, not a reference: the slot is cleared below and m_pending may grow inside Finish.
    std::shared_ptr<SceneOperation> op = m_pending[i];
    if (!op->MayAdvance(m_engine.GetClock())) continue;
    switch (op->m_stage) {
      case SceneOperation::Stage::Reading:
        if (!SceneOperation::CanHandOver(op->m_future, m_engine.DeterministicHandOff())) {
          op->SetProgress(0.5f);
          continue;
        }
        op->m_parsed = op->m_future.get();
        op->m_stage = SceneOperation::Stage::Ready;
        op->SetProgress(0.9f);
        continue;  // objects are built at the next poll
      case SceneOperation::Stage::Ready: {
        std::string error;
        Scene* scene = Activate(op->m_name, op->m_mode, op->m_parsed, error);
        op->m_sceneHandle = scene ? scene->GetHandle() : -1;
        // Lets go of the document before Finish, since callers may keep the operation long after.
        op->m_parsed = {};
        m_pending[i] = nullptr;
        if (!scene) Log::Error(error);
        op->Finish(error);
        break;
      }
      case SceneOperation::Stage::Unloading: {
        World& world = m_engine.GetWorld();
        // Looked up again, as the scene may have gone since the request, for example through an
        // earlier unload of the same name.
        Scene* scene = world.FindScene(op->m_name);
        m_pending[i] = nullptr;
        if (scene) world.UnloadScene(*scene);
        op->Finish(scene ? std::string() : "Scene \"" + op->m_name + "\" is not loaded");
        break;
      }
    }
  }
  std::erase_if(m_pending, [](const std::shared_ptr<SceneOperation>& op) { return op == nullptr; });
}

}  // namespace engine
