#pragma once

#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

// A designer settings asset: a JSON object whose keys are the fields its class describes.
// A subclass declares `static const AssetType& StaticAssetType() { return DataAssetType<X>("X"); }`.
class DataAsset : public Asset {
 public:
  virtual void Describe(FieldVisitor&) {}
};

namespace detail {
std::shared_ptr<void> ParseJsonForAsset(const std::vector<std::uint8_t>& bytes, const std::string& file, std::string& error);
bool FillDataAsset(DataAsset& asset, const std::shared_ptr<void>& parsed, const std::string& file, std::string& error);
}  // namespace detail

template <class T>
const AssetType& DataAssetType(const char* name) {
  static const AssetType type{
      name,
      {".json"},
      &detail::ParseJsonForAsset,
      [](const std::shared_ptr<void>& parsed, const std::string& file, const std::string&, std::string& error)
          -> std::shared_ptr<Asset> {
        auto asset = std::make_shared<T>();
        if (!detail::FillDataAsset(*asset, parsed, file, error)) return nullptr;
        return asset;
      },
      AssetType::Form::JsonDocument};
  return type;
}

}  // namespace engine
