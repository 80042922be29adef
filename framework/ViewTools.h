#pragma once

#include <string>
#include <unordered_map>

namespace engine {
class GameObject;
}

// Finding a screen's widgets by object name.
class ViewTools {
 public:
  // `root` and every descendant (inactive ones too) by name, depth first in child order; when
  // names repeat, the object visited last wins. Empty for a null root. The pointers are for
  // looking widgets up at once, not for keeping.
  static std::unordered_map<std::string, engine::GameObject*> CollectAllGameObjects(engine::GameObject* root);
};
