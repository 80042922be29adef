#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/assets/ObjectTemplate.h"
#include "framework/ITask.h"

// One background asset load. The engine loads by asset kind, so a task names its kind; object
// templates unless told otherwise.
class ResourcesTask final : public ITask {
 public:
  using Complete = std::function<void(const std::string& path, const std::shared_ptr<engine::Asset>& asset)>;
  using Begin = std::function<void(const std::string& path)>;
  using Progress = std::function<void(const std::string& path, float progress)>;

  ResourcesTask() = default;
  ResourcesTask(std::string path, Complete complete, Progress progress = {}, Begin begin = {},
                const engine::AssetType& assetType = engine::ObjectTemplate::StaticAssetType())
      : path(std::move(path)),
        onComplete(std::move(complete)),
        onBegin(std::move(begin)),
        onProgress(std::move(progress)),
        assetType(&assetType) {}

  std::string path;
  std::shared_ptr<engine::Asset> asset;  // filled when the load ends; empty when nothing was found
  Complete onComplete;
  Begin onBegin;
  Progress onProgress;  // 0 to 1
  const engine::AssetType* assetType = &engine::ObjectTemplate::StaticAssetType();
};
