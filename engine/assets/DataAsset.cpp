/*
 * Links the two stages of loading a data asset: bytes become a JsonDocument handed on as an
 * untyped pointer, which is later cast back to fill the fields the asset describes.
 */
#include "engine/assets/DataAsset.h"

#include "engine/serialize/DocumentLoader.h"
#include "engine/serialize/JsonDocument.h"

namespace engine::detail {

std::shared_ptr<void> ParseJsonForAsset(const std::vector<std::uint8_t>& bytes, const std::string& file, std::string& error) {
  return JsonDocument::Parse(bytes, file, error);
}

bool FillDataAsset(DataAsset& asset, const std::shared_ptr<void>& parsed, const std::string& file, std::string& error) {
  // The cast is unchecked, so `parsed` must be a non-null JsonDocument.
  return DocumentLoader::FillFields(*std::static_pointer_cast<JsonDocument>(parsed), file,
                                    [&](FieldVisitor& v) { asset.Describe(v); }, error);
}

}  // namespace engine::detail
