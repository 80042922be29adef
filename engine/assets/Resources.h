#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/log/Log.h"

namespace engine {

class Engine;

// An asynchronous asset load: the file is read and parsed on the background worker, the asset is
// made on the main thread at a later frame's poll.
class ResourceRequest final : public AsyncOperation {
 public:
  const std::shared_ptr<Asset>& GetAsset() const { return m_asset; }
  template <class T>
  std::shared_ptr<T> Get() const {
    return m_asset && m_type == &T::StaticAssetType() ? std::static_pointer_cast<T>(m_asset) : nullptr;
  }
  const std::string& ResourcePath() const { return m_path; }

 private:
  friend class Resources;
  struct Parsed {
    std::shared_ptr<void> value;
    std::string file;
    std::string error;
  };
  const AssetType* m_type = nullptr;
  std::string m_path;
  std::future<Parsed> m_future;
  std::shared_ptr<Asset> m_asset;
};

// Assets by resource path, cached per type for as long as something holds them.
class Resources {
 public:
  explicit Resources(Engine& engine);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  ~Resources();

  static Resources& Current();

  // Synchronous load; nullptr and an error line naming the file and the place on failure.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view resourcePath) {
    std::string error;
    auto asset = Current().LoadNow(T::StaticAssetType(), resourcePath, error);
    if (!asset) Log::Error(error);
    return std::static_pointer_cast<T>(asset);
  }
  template <class T>
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view resourcePath) {
    return Current().LoadLater(T::StaticAssetType(), resourcePath);
  }
  // Drops cached assets that nothing else holds; returns how many went.
  static std::size_t UnloadUnusedAssets();

  std::shared_ptr<Asset> LoadNow(const AssetType& type, std::string_view resourcePath, std::string& error);
  std::shared_ptr<ResourceRequest> LoadLater(const AssetType& type, std::string_view resourcePath);
  // Hands finished background reads to the main thread; called once per frame.
  void Poll();
  bool IsCached(const AssetType& type, std::string_view resourcePath) const;
  std::size_t CachedCount() const { return m_cache.size(); }
  std::size_t PendingCount() const { return m_pending.size(); }

 private:
  static ResourceRequest::Parsed ReadAndParse(const AssetType& type, const std::string& resourcePath);
  std::shared_ptr<Asset> Build(const AssetType& type, const std::string& resourcePath, ResourceRequest::Parsed parsed,
                               std::string& error);

  Engine& m_engine;
  std::map<std::pair<const AssetType*, std::string>, std::shared_ptr<Asset>> m_cache;
  std::vector<std::shared_ptr<ResourceRequest>> m_pending;
};

}  // namespace engine
