/*
 * Gives access to a scene's root objects, which the scene itself keeps owning.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

namespace engine {

Scene::Scene(World& world, std::string name, int handle) : m_world(&world), m_name(std::move(name)), m_handle(handle) {}

// Defined where GameObject is complete, because destroying m_roots deletes the objects.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> roots;
  roots.reserve(m_roots.size());
  for (const auto& root : m_roots) roots.push_back(root.get());
  return roots;
}

// With duplicate names the first root wins.
GameObject* Scene::FindRoot(const std::string& name) const {
  for (const auto& root : m_roots)
    if (root->GetName() == name) return root.get();
  return nullptr;
}

}  // namespace engine
