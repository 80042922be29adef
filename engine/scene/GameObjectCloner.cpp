#include "engine/scene/GameObjectCloner.h"

#include <unordered_map>

#include "engine/scene/GameObject.h"
#include "engine/serialize/RefRemapVisitor.h"

namespace engine {
namespace {

std::unique_ptr<GameObject> CloneTree(const GameObject& original, std::unordered_map<const Object*, Object*>& map) {
  auto copy = std::make_unique<GameObject>(original.GetName());
  map[&original] = copy.get();
  copy->SetLayer(original.GetLayer());
  copy->SetActive(original.ActiveSelf());
  const Transform& from = original.GetTransform();
  Transform& to = copy->GetTransform();
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  for (const auto& component : original.Components())
    if (Component* made = GameObjectCloner::CloneComponentInto(*copy, *component)) map[component.get()] = made;
  for (const auto& child : original.Children()) GameObjectCloner::AdoptChild(*copy, CloneTree(*child, map));
  return copy;
}

}  // namespace

std::unique_ptr<GameObject> GameObjectCloner::CloneDetached(const GameObject& original) {
  std::unordered_map<const Object*, Object*> map;
  auto copy = CloneTree(original, map);
  RefRemapVisitor remap(map);
  copy->ForEachInTree([&](GameObject& object) {
    for (const auto& component : object.Components()) component->Describe(remap);
  });
  return copy;
}

void GameObjectCloner::AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child) {
  child->m_parent = &parent;
  child->m_scene = nullptr;
  child->m_activeInHierarchy = parent.m_activeInHierarchy && child->m_activeSelf;
  child->m_transform.MarkDirty();
  parent.m_children.push_back(std::move(child));
}

Component* GameObjectCloner::Attach(GameObject& target, std::unique_ptr<Component> component, const ComponentType& type) {
  return target.AttachComponent(std::move(component), type);
}

Component* GameObjectCloner::CloneComponentInto(GameObject& target, const Component& original) {
  const ComponentType* type = original.m_type;
  if (!type || !type->clone || original.m_destroyed) return nullptr;
  return target.AttachComponent(type->clone(original), *type);
}

}  // namespace engine
