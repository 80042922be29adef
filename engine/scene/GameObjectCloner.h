#pragma once

#include <cstddef>
#include <memory>

namespace engine {

class Component;
class GameObject;
struct ComponentType;

// Builds object trees that are not live yet: template clones and loaded documents.
class GameObjectCloner {
 public:
  // A deep copy with fresh ids; references that pointed inside the original tree point inside
  // the copy. The copy is not live.
  static std::unique_ptr<GameObject> CloneDetached(const GameObject& original);
  static void AdoptChild(GameObject& parent, std::unique_ptr<GameObject> child);
  static Component* Attach(GameObject& target, std::unique_ptr<Component> component, const ComponentType& type);
  // A fresh component of the original's class on `target` (not live) with the original's
  // designer state; nullptr for a class that cannot be made.
  static Component* CloneComponentInto(GameObject& target, const Component& original);
  static void Reserve(GameObject& target, std::size_t components, std::size_t children);
};

}  // namespace engine
