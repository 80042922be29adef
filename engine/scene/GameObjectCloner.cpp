/*
 * Copies an object tree in two passes. The first builds new objects and components depth first and
 * records each original beside its copy in one shared map; the second has the copied components
 * describe themselves to a visitor built on that map. The second pass waits for the whole tree
 * because a component may refer to something copied after it. The static functions reach members
 * that the free functions here cannot.
 */
#include "engine/scene/GameObjectCloner.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/scene/ComponentType.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/RefRemapVisitor.h"

namespace engine {
namespace {

std::unique_ptr<GameObject> CloneTree(const GameObject& original, RefRemapVisitor::Map& map) {
  auto copy = std::make_unique<GameObject>(original.GetName());
  map.emplace_back(&original, copy.get());
  copy->SetLayer(original.GetLayer());
  copy->SetActive(original.ActiveSelf());
  const Transform& from = original.GetTransform();
  Transform& to = copy->GetTransform();
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  GameObjectCloner::Reserve(*copy, original.Components().size(), original.Children().size());
  for (const auto& component : original.Components())
    if (Component* made = GameObjectCloner::CloneComponentInto(*copy, *component)) map.emplace_back(component.get(), made);
  // Each child's subtree is complete before it is adopted, so the active state is passed down into
  // finished objects.
  for (const auto& child : original.Children()) GameObjectCloner::AdoptChild(*copy, CloneTree(*child, map));
  return copy;
}

// Gives the most entries CloneTree can add: three objects with two components each count 9.
// Components that are not cloned leave part of the reserve unused.
std::size_t CountEntries(const GameObject& original) {
  std::size_t n = 0;
  original.ForEachInTree([&](GameObject& object) { n += 1 + object.Components().size(); });
  return n;
}

}  // namespace

std::unique_ptr<GameObject> GameObjectCloner::CloneDetached(const GameObject& original) {
  RefRemapVisitor::Map map;
  map.reserve(CountEntries(original));
  auto copy = CloneTree(original, map);
  // Sorted by the original's address; std::less gives unrelated pointers a total order, which a
  // plain < does not promise.
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });
  RefRemapVisitor remap(map);
  copy->ForEachInTree([&](GameObject& object) {
    for (const auto& component : object.Components()) component->Describe(remap);
  });
  return copy;
}

void GameObjectCloner::Reserve(GameObject& target, std::size_t components, std::size_t children) {
  target.m_components.reserve(components);
  target.m_children.reserve(children);
}

// A child holds no scene pointer of its own, as in Transform::SetParent. Its world matrix now
// depends on the new parent, hence MarkDirty.
void GameObjectCloner::AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child) {
  child->m_parent = &parent;
  child->m_scene = nullptr;
  child->PropagateActiveDetached(parent.m_activeInHierarchy);
  child->m_transform.MarkDirty();
  parent.m_children.push_back(std::move(child));
}

Component* GameObjectCloner::Attach(GameObject& target, std::unique_ptr<Component> component, const ComponentType& type) {
  return target.AttachComponent(std::move(component), type);
}

Component* GameObjectCloner::CloneComponentInto(GameObject& target, const Component& original) {
  const ComponentType* type = original.m_type;
  if (!type || original.m_destroyed) return nullptr;
  // A default-made component needs its state copied over afterwards; the copy constructor is only
  // the fallback.
  if (type->create) {
    Component* made = target.AttachComponent(type->create(), *type);
    CopyDesignerState(original, *made);
    return made;
  }
  if (type->copy) return target.AttachComponent(type->copy(original), *type);
  Log::Error("Instantiate: a " + type->name + " has neither a default nor a copy constructor; the clone of \"" +
             original.GetGameObject().GetName() + "\" goes without it");
  return nullptr;
}

}  // namespace engine
