#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/assets/SceneLoader.h"
#include "framework/ITask.h"

// One background scene load or unload.
class SceneTask final : public ITask {
 public:
  enum class Style { Load = 0, UnLoad = 1 };
  using Complete = std::function<void(const std::string& name)>;
  using Begin = std::function<void(const std::string& name)>;
  using Progress = std::function<void(const std::string& name, float progress)>;
  // The operation failed or could not start; `error` says why.
  using Failed = std::function<void(const std::string& name, const std::string& error)>;

  // A load in `mode`.
  SceneTask(std::string name, engine::LoadSceneMode mode, Complete complete, Progress progress = {}, Begin begin = {})
      : name(std::move(name)),
        loadMode(mode),
        style(Style::Load),
        onComplete(std::move(complete)),
        onBegin(std::move(begin)),
        onProgress(std::move(progress)) {}
  // An unload.
  SceneTask(std::string name, Complete complete, Progress progress = {}, Begin begin = {})
      : name(std::move(name)),
        style(Style::UnLoad),
        onComplete(std::move(complete)),
        onBegin(std::move(begin)),
        onProgress(std::move(progress)) {}

  std::string name;
  engine::LoadSceneMode loadMode = engine::LoadSceneMode::Single;
  Style style = Style::Load;
  Complete onComplete;  // called only when the operation succeeded
  Begin onBegin;
  Progress onProgress;  // 0 to 1
  Failed onFailed;      // called instead of onComplete when the operation failed
};
