#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class World;

// A scene object: name, active flag, layer (0-31), transform, ordered components and children.
// Objects are owned by their parent or, at the root, by their scene; a template's objects are
// owned by the template and are never live.
class GameObject final : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  // Objects in existence, live and template ones alike: a count that only grows over race after
  // race is a leak.
  static std::size_t ExistingCount();

  // A new empty object at the root of the active scene (or under `parent`), live at once.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // A live copy of `original` (a template root or any object), with fresh ids and component
  // state copied from the original's fields; references inside the copied tree are remapped.
  static GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent = nullptr);
  static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

  // Deferred to the end of the frame; components are destroyed with their object.
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  static void DestroyImmediate(GameObject* object);
  static void DestroyImmediate(Component* component);
  // Many at once (a track's pieces): linear in the objects, where one call each is quadratic.
  static void DestroyImmediate(std::span<const Ref<GameObject>> objects);
  // The object (a root, or moved to the root) survives single-mode scene loads.
  static void DontDestroyOnLoad(GameObject* object);

  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  Transform& GetTransform() { return m_transform; }
  const Transform& GetTransform() const { return m_transform; }

  bool ActiveSelf() const { return m_activeSelf; }
  bool ActiveInHierarchy() const { return m_activeInHierarchy; }
  void SetActive(bool active);
  int GetLayer() const { return m_layer; }
  void SetLayer(int layer);

  Scene* GetScene() const;
  GameObject* GetParent() const { return m_parent; }
  bool IsLive() const { return m_live; }
  bool IsDestroyRequested() const { return m_destroyRequested; }

  const std::vector<std::unique_ptr<GameObject>>& Children() const { return m_children; }
  // Direct child by name / descendant by path ("Point/PointBackground"); nullptr when absent.
  GameObject* FindChild(std::string_view name) const;
  GameObject* Find(std::string_view path) const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AddComponentByType(std::string_view typeName);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object and its descendants, depth first; inactive ones only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }
  // The physics reports (ComponentReport bits) that some component of this object listens to.
  std::uint8_t ReportListeners() const { return m_reportListeners; }

  // Depth-first, pre-order walk over this object and its descendants.
  template <class F>
  void ForEachInTree(F&& visit, bool includeInactive = true) const;

 private:
  friend class Transform;
  friend class World;
  friend class Scene;
  friend class Component;
  friend class GameObjectCloner;

  Component* AttachComponent(std::unique_ptr<Component> component, const ComponentType& type);
  void UpdateActiveInHierarchy(bool parentActive);
  void RefreshReportListeners();
  void PropagateActiveDetached(bool parentActive);

  Transform m_transform{*this};
  std::vector<std::unique_ptr<Component>> m_components;
  std::vector<std::unique_ptr<GameObject>> m_children;
  GameObject* m_parent = nullptr;
  Scene* m_scene = nullptr;  // set on roots and inherited through GetScene
  int m_layer = 0;
  std::uint8_t m_reportListeners = 0;
  bool m_activeSelf = true;
  bool m_activeInHierarchy = true;
  bool m_live = false;
  bool m_destroyRequested = false;
  bool m_destroying = false;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = component.get();
  AttachComponent(std::move(component), ComponentTypeOf<T>());
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& component : m_components)
    if (!component->m_destroyed)
      if (auto* typed = dynamic_cast<T*>(component.get())) return typed;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& component : m_components)
    if (!component->m_destroyed)
      if (auto* typed = dynamic_cast<T*>(component.get())) out.push_back(typed);
  return out;
}

template <class F>
void GameObject::ForEachInTree(F&& visit, bool includeInactive) const {
  if (!includeInactive && !m_activeInHierarchy) return;
  visit(const_cast<GameObject&>(*this));
  // By index: a visit (a hook) may add children meanwhile.
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->ForEachInTree(visit, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  ForEachInTree(
      [&](GameObject& object) {
        if (!found) found = object.GetComponent<T>();
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  ForEachInTree(
      [&](GameObject& object) {
        for (T* component : object.GetComponents<T>()) out.push_back(component);
      },
      includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* object = this; object; object = object->m_parent)
    if (T* found = object->GetComponent<T>()) return found;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return m_gameObject ? m_gameObject->GetComponent<T>() : nullptr;
}

}  // namespace engine
