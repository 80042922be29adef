/*
 * Flattens an object tree into a map from name to object.
 */
#include "framework/ViewTools.h"

#include "engine/scene/GameObject.h"

std::unordered_map<std::string, engine::GameObject*> ViewTools::CollectAllGameObjects(engine::GameObject* root) {
  std::unordered_map<std::string, engine::GameObject*> objects;
  if (!root) return objects;
  // Plain insert would keep the first object of a repeated name instead.
  root->ForEachInTree([&](engine::GameObject& object) { objects.insert_or_assign(object.GetName(), &object); },
                      /*includeInactive=*/true);
  return objects;
}
