#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// A designer field naming another asset by resource path ("Prefab/Role/Role02"); the loader
// loads it (cached) when the document that holds the field loads.
class AssetRefBase {
 public:
  virtual ~AssetRefBase() = default;
  virtual const AssetType& Type() const = 0;
  const std::string& Path() const { return m_path; }
  const std::shared_ptr<Asset>& GetAsset() const { return m_asset; }
  void Set(std::string path, std::shared_ptr<Asset> asset) {
    m_path = std::move(path);
    m_asset = std::move(asset);
  }
  // Points at `asset` with its resource path copied into the string already held, so that a
  // reference pointed anew mid-game (a sound channel's clip) allocates only for a path longer
  // than any before or than ReservePath made room for.
  void ReservePath(std::size_t length) { m_path.reserve(length); }
  void Repoint(std::shared_ptr<Asset> asset) {
    if (asset) m_path.assign(asset->ResourcePath());
    else m_path.clear();
    m_asset = std::move(asset);
  }

 protected:
  AssetRefBase() = default;
  AssetRefBase(const AssetRefBase&) = default;
  AssetRefBase& operator=(const AssetRefBase&) = default;

 private:
  std::string m_path;
  std::shared_ptr<Asset> m_asset;
};

template <class T>
class AssetRef final : public AssetRefBase {
 public:
  AssetRef() = default;
  explicit AssetRef(std::shared_ptr<T> asset) {
    std::string path = asset ? asset->ResourcePath() : std::string();
    Set(std::move(path), std::move(asset));
  }
  const AssetType& Type() const override { return T::StaticAssetType(); }
  std::shared_ptr<T> Get() const { return std::static_pointer_cast<T>(GetAsset()); }
  T* operator->() const { return static_cast<T*>(GetAsset().get()); }
  explicit operator bool() const { return GetAsset() != nullptr; }
};

}  // namespace engine
