#pragma once

#include <memory>

#include "engine/assets/Asset.h"

namespace engine {

class GameObject;

// An object template loaded from "RESOURCE/PATH.json": a tree that is never live itself and is
// cloned with GameObject::Instantiate.
class ObjectTemplate final : public Asset {
 public:
  explicit ObjectTemplate(std::unique_ptr<GameObject> root);
  ~ObjectTemplate() override;
  const GameObject& Root() const { return *m_root; }

  static const AssetType& StaticAssetType();

 private:
  std::unique_ptr<GameObject> m_root;
};

}  // namespace engine
