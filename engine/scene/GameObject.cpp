/*
 * Creates, nests, activates and removes the objects of the scene tree and the components on them.
 * New and cloned trees are assembled detached, then handed to a parent or a scene and brought to
 * life through World. The live flag therefore splits many paths: live objects go through World,
 * while detached ones just update their own fields. The active state is cached in each object as
 * its own flag combined with its parent's state, so a change is pushed down the subtree.
 */
#include "engine/scene/GameObject.h"

#include <atomic>

#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObjectCloner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
std::atomic<std::size_t> g_existingObjects{0};
}  // namespace

GameObject::GameObject(std::string name) {
  m_name = std::move(name);
  g_existingObjects.fetch_add(1, std::memory_order_relaxed);
}

std::size_t GameObject::ExistingCount() { return g_existingObjects.load(std::memory_order_relaxed); }

GameObject::~GameObject() {
  g_existingObjects.fetch_sub(1, std::memory_order_relaxed);
  // Children and components go with their owner; the world unregistered them before.
  m_children.clear();
  // After the children, so that while a child's components are destroyed those of its parent still
  // exist.
  m_components.clear();
}

namespace {

Scene& ActiveOrNewScene() {
  World& world = World::Current();
  if (!world.ActiveScene()) world.SetActiveScene(&world.CreateScene("Untitled"));
  return *world.ActiveScene();
}

struct Pose {
  glm::vec3 position;
  glm::quat rotation;
};

// Hands a new tree that is not live yet to `parent` (or to the active scene as a root), puts it
// at the world pose if one is given, so Awake and OnEnable see it there, and brings it to life.
GameObject* BringIntoWorld(std::unique_ptr<GameObject> object, Transform* parent, const Pose* pose) {
  GameObject* raw = object.get();
  const Ref<GameObject> alive(raw);  // Awake or OnEnable may destroy it at once
  if (parent) {
    GameObject& parentObject = parent->GetGameObject();
    // Adopted before the pose is set, so the world pose is applied with the parent already in
    // place. Under a parent that is not live the tree stays detached and no hooks run.
    GameObjectCloner::AdoptChild(parentObject, std::move(object));
    if (pose) raw->GetTransform().SetPositionAndRotation(pose->position, pose->rotation);
    if (parentObject.IsLive()) World::Current().BringToLife(*raw);
  } else {
    if (pose) raw->GetTransform().SetPositionAndRotation(pose->position, pose->rotation);
    World::Current().AddRoot(std::move(object), ActiveOrNewScene());
  }
  // Null if a hook destroyed the object on the way, so callers of Create and Instantiate must be
  // ready for null.
  return alive.Get();
}

}  // namespace

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return BringIntoWorld(std::make_unique<GameObject>(std::move(name)), parent, nullptr);
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
  return BringIntoWorld(GameObjectCloner::CloneDetached(original), parent, nullptr);
}

GameObject* GameObject::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                    Transform* parent) {
  const Pose pose{position, rotation};
  return BringIntoWorld(GameObjectCloner::CloneDetached(original), parent, &pose);
}

void GameObject::Destroy(GameObject* object) {
  // Null and objects that are not live, such as those of a template, are ignored; their owner
  // frees them.
  if (object && object->m_live) World::Current().RequestDestroy(*object);
}
void GameObject::Destroy(Component* component) {
  if (component && component->m_gameObject && component->m_gameObject->m_live) World::Current().RequestDestroy(*component);
}
void GameObject::DestroyImmediate(GameObject* object) {
  if (object && object->m_live) World::Current().DestroyNow(*object);
}
void GameObject::DestroyImmediate(Component* component) {
  if (component && component->m_gameObject && component->m_gameObject->m_live) World::Current().DestroyNow(*component);
}
void GameObject::DestroyImmediate(std::span<const Ref<GameObject>> objects) { World::Current().DestroyNow(objects); }

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object || !object->m_live) return;
  World& world = World::Current();
  if (object->m_parent) object->m_transform.SetParent(nullptr, true);
  // Read after the detaching above, because m_scene is set on roots and a child has to become one
  // first.
  Scene* from = object->m_scene;
  Scene& to = world.DontDestroyOnLoadScene();
  if (from == &to) return;
  for (auto it = from->m_roots.begin(); it != from->m_roots.end(); ++it) {
    if (it->get() == object) {
      // The two scenes differ here, so this push cannot invalidate the iterator into the old one.
      // The erase then removes the emptied slot, and the loop must end because the iterator is no
      // longer valid.
      to.m_roots.push_back(std::move(*it));
      from->m_roots.erase(it);
      object->m_scene = &to;
      world.NoteHierarchyChanged();
      return;
    }
  }
}

void GameObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  // A root counts as having an active parent, so its own flag alone decides.
  if (m_live) UpdateActiveInHierarchy(m_parent ? m_parent->m_activeInHierarchy : true);
  else PropagateActiveDetached(m_parent ? m_parent->m_activeInHierarchy : true);
}

void GameObject::PropagateActiveDetached(bool parentActive) {
  // Not live (a template, a tree being built): no hooks, but lookups must see the whole subtree.
  m_activeInHierarchy = parentActive && m_activeSelf;
  for (auto& child : m_children) child->PropagateActiveDetached(m_activeInHierarchy);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && m_activeSelf;
  // Stops the descent where nothing changes: a child switched off by its own flag stays inactive
  // when its parent is toggled, and so does all below it, without any hooks.
  if (now == m_activeInHierarchy) return;
  m_activeInHierarchy = now;
  World& world = World::Current();
  World::HookScope scope(world);
  // By index, since hooks run in here and may add components, which would invalidate iterators.
  for (std::size_t i = 0; i < m_components.size(); ++i) {
    Component& component = *m_components[i];
    if (component.m_destroyed) continue;
    if (now) world.ActivateComponent(component);
    else world.DeactivateComponent(component);
  }
  for (std::size_t i = 0; i < m_children.size(); ++i) m_children[i]->UpdateActiveInHierarchy(now);
}

void GameObject::RefreshReportListeners() {
  // Rebuilt from zero because a bit may be shared: when one of two trigger listeners leaves, its
  // bit must stay for the other.
  m_reportListeners = 0;
  for (const auto& component : m_components)
    if (component->m_type) m_reportListeners |= component->m_type->reports;
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("GameObject \"" + m_name + "\": layer " + std::to_string(layer) + " is outside 0-31");
    return;
  }
  if (layer == m_layer) return;
  m_layer = layer;
  m_transform.NoteChanged();  // physics filters by layer
}

Scene* GameObject::GetScene() const {
  // Only the root's scene pointer counts, so a child's own m_scene is never consulted.
  const GameObject* root = this;
  while (root->m_parent) root = root->m_parent;
  return root->m_scene;
}

GameObject* GameObject::FindChild(std::string_view name) const {
  // The first match in child order wins, so with duplicate names the later ones are not reachable
  // by name. Objects being destroyed are passed over.
  for (const auto& child : m_children)
    if (child->m_name == name && !child->m_destroying) return child.get();
  return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* current = this;
  std::size_t start = 0;
  // For "Point/PointBackground" the first slash is at 5, giving "Point", and start becomes 6; no
  // further slash is found, so the rest is the last part. Empty parts are skipped, so "/A//B"
  // finds the same object as "A/B". A missing part makes current null and ends the loop.
  while (current && start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!part.empty()) current = current->FindChild(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (current == this) return nullptr;  // an empty path names no child
  return const_cast<GameObject*>(current);
}

Component* GameObject::AddComponentByType(std::string_view typeName) {
  const ComponentType* type = ComponentRegistry::Find(typeName);
  // A registered type without create, the function that default-constructs it, is refused with the
  // same message as an unknown name.
  if (!type || !type->create) {
    Log::Error("AddComponent: unknown component type \"" + std::string(typeName) + "\"");
    return nullptr;
  }
  return AttachComponent(type->create(), *type);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component, const ComponentType& type) {
  Component* raw = component.get();
  // Owner and type are set before the World calls below, because hooks run on activation may ask
  // for the object or its transform.
  raw->m_gameObject = this;
  raw->m_type = &type;
  m_components.push_back(std::move(component));
  // Adding can merge the new bits in; no full refresh is needed.
  m_reportListeners |= type.reports;
  if (m_live) {
    World& world = World::Current();
    world.RegisterComponent(*raw);
    // On an inactive object the component is just registered; it is activated when the object
    // becomes active.
    if (m_activeInHierarchy) world.ActivateComponent(*raw);
  }
  return raw;
}

}  // namespace engine
