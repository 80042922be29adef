/*
 * Describes how an object template is loaded: the parse step turns bytes into a JsonDocument, and
 * the build step turns that into an object tree owned by the new asset.
 */
#include "engine/assets/ObjectTemplate.h"

#include "engine/scene/GameObject.h"
#include "engine/serialize/DocumentLoader.h"
#include "engine/serialize/JsonDocument.h"

namespace engine {

ObjectTemplate::ObjectTemplate(std::unique_ptr<GameObject> root) : m_root(std::move(root)) {}
// Defined here because destroying the unique_ptr needs the complete GameObject type, which the
// header only declares.
ObjectTemplate::~ObjectTemplate() = default;

const AssetType& ObjectTemplate::StaticAssetType() {
  static const AssetType type{
      "ObjectTemplate",
      {".json"},
      [](const std::vector<std::uint8_t>& bytes, const std::string& file, std::string& error) -> std::shared_ptr<void> {
        return JsonDocument::Parse(bytes, file, error);
      },
      [](const std::shared_ptr<void>& parsed, const std::string& file, const std::string&, std::string& error)
          -> std::shared_ptr<Asset> {
        auto root = DocumentLoader::BuildTemplate(*std::static_pointer_cast<JsonDocument>(parsed), file, error);
        // A failed build gives a null asset; `error` was passed to BuildTemplate for the reason.
        if (!root) return nullptr;
        return std::make_shared<ObjectTemplate>(std::move(root));
      },
      AssetType::Form::JsonDocument};
  return type;
}

}  // namespace engine
