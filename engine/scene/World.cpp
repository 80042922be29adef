#include "engine/scene/World.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <span>

#include "engine/app/Engine.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {
constexpr int kPhaseIndexFixed = 0;
constexpr int kPhaseIndexUpdate = 1;
constexpr int kPhaseIndexLate = 2;
constexpr int kPhaseIndexLateFixed = 3;
constexpr int kPhaseIndexGui = 4;
}  // namespace

World::World() {
  m_scenes.push_back(std::make_unique<Scene>(*this, "DontDestroyOnLoad", 0));
  m_dontDestroyScene = m_scenes.back().get();
}

World::~World() {
  // The engine destroys the objects before it lets the world go (their hooks still reach the
  // world then); what a World without an engine still holds is freed without hooks.
  m_routines.Clear();
}

void World::DestroyAllObjects() {
  m_routines.Clear();
  // OnDestroy reaches every component at shutdown, as it would at a scene unload. Hooks may make
  // new objects or ask for more destruction meanwhile: go on until nothing is left.
  for (int round = 0; round < 64; ++round) {
    bool destroyedAny = false;
    for (std::size_t i = 0; i < m_scenes.size(); ++i) destroyedAny |= DestroyRoots(*m_scenes[i]);
    destroyedAny |= !m_unloadingScenes.empty();
    FinishUnloads();
    FlushDestroyQueue();
    if (!destroyedAny) break;
  }
  m_routines.Clear();
}

bool World::DestroyRoots(Scene& scene) {
  // By reference: a hook of one root may destroy another root at once.
  std::vector<Ref<GameObject>> roots;
  roots.reserve(scene.m_roots.size());
  for (const auto& root : scene.m_roots) roots.emplace_back(root.get());
  for (auto& root : roots)
    if (GameObject* object = root.Get()) DestroyNow(*object);
  return !roots.empty();
}

World& World::Current() { return Engine::Current().GetWorld(); }

Scene& World::CreateScene(std::string name) {
  m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name), m_nextSceneHandle++));
  Scene& scene = *m_scenes.back();
  if (!m_activeScene) m_activeScene = &scene;
  return scene;
}

int World::SceneRank(const Scene& scene) const {
  int rank = 0;
  for (const auto& loaded : m_scenes) {
    if (loaded.get() == m_dontDestroyScene) continue;
    if (loaded.get() == &scene) return rank;
    ++rank;
  }
  return rank;  // the kept scene, after every loaded one
}

Scene* World::FindScene(std::string_view name) const {
  for (const auto& scene : m_scenes)
    if (scene.get() != m_dontDestroyScene && scene->GetName() == name) return scene.get();
  return nullptr;
}

std::vector<Scene*> World::LoadedScenes() const {
  std::vector<Scene*> scenes;
  for (const auto& scene : m_scenes)
    if (scene.get() != m_dontDestroyScene) scenes.push_back(scene.get());
  return scenes;
}

void World::UnloadScene(Scene& scene) {
  if (&scene == m_dontDestroyScene) return;
  auto it = std::find_if(m_scenes.begin(), m_scenes.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == m_scenes.end()) return;
  scene.m_loaded = false;
  const bool wasActive = m_activeScene == &scene;
  m_unloadingScenes.push_back(std::move(*it));
  m_scenes.erase(it);
  FinishUnloads();
  if (!wasActive) return;
  m_activeScene = nullptr;
  for (auto& s : m_scenes)
    if (s.get() != m_dontDestroyScene) {
      m_activeScene = s.get();
      break;
    }
}

void World::FinishUnloads() {
  // During a walk over objects DestroyPostponed comes back here once the walk is over; inside
  // this loop, the next round picks up what the hooks it runs add.
  if (m_hookDepth > 0 || m_finishingUnloads) return;
  m_finishingUnloads = true;
  for (int round = 0; round < 64 && !m_unloadingScenes.empty(); ++round) {
    for (std::size_t i = 0; i < m_unloadingScenes.size(); ++i) DestroyRoots(*m_unloadingScenes[i]);
    // Freed only when empty: a live object left in a freed scene would stay in the hook lists.
    std::erase_if(m_unloadingScenes, [](const std::unique_ptr<Scene>& s) { return s->m_roots.empty(); });
  }
  m_finishingUnloads = false;
}

GameObject* World::AddRoot(std::unique_ptr<GameObject> root, Scene& scene) {
  GameObject* raw = root.get();
  root->m_parent = nullptr;
  root->m_scene = &scene;
  root->m_transform.MarkDirty();
  scene.m_roots.push_back(std::move(root));
  BringToLife(*raw);
  return raw;
}

void World::BringToLife(GameObject& object) {
  HookScope scope(*this);
  object.ForEachInTree([&](GameObject& each) {
    if (each.m_live) return;
    each.m_live = true;
    for (auto& component : each.m_components) RegisterComponent(*component);
  });
  // Activation, object by object, parents first; a hook may add objects or components meanwhile.
  struct Activate {
    World& world;
    void operator()(GameObject& each, bool parentActive) {
      each.m_activeInHierarchy = parentActive && each.m_activeSelf;
      if (each.m_activeInHierarchy)
        for (std::size_t i = 0; i < each.m_components.size(); ++i)
          if (!each.m_components[i]->m_destroyed) world.ActivateComponent(*each.m_components[i]);
      for (std::size_t i = 0; i < each.m_children.size(); ++i) (*this)(*each.m_children[i], each.m_activeInHierarchy);
    }
  };
  Activate{*this}(object, object.m_parent ? object.m_parent->m_activeInHierarchy : true);
}

void World::RegisterComponent(Component& component) {
  const std::uint8_t phases = component.m_type ? component.m_type->phases : 0;
  for (int i = 0; i < kComponentPhaseCount; ++i) {
    if (!(phases & (1 << i)) || component.m_listSlot[i] >= 0) continue;
    component.m_listSlot[i] = static_cast<int>(m_phaseLists[i].size());
    m_phaseLists[i].push_back(&component);
  }
}

void World::UnregisterComponent(Component& component) {
  for (int i = 0; i < kComponentPhaseCount; ++i) {
    const int slot = component.m_listSlot[i];
    if (slot < 0) continue;
    m_phaseLists[i][slot] = nullptr;
    component.m_listSlot[i] = -1;
    ++m_phaseHoles[i];
    // Compacting touches every listed component: once the holes are many, not at every removal,
    // or tearing down n objects costs n * n.
    if (m_phaseDepth[i] == 0 && ManyHoles(i)) Compact(i);
  }
}

bool World::ManyHoles(int phaseIndex) const {
  return static_cast<std::size_t>(m_phaseHoles[phaseIndex]) * 2 > m_phaseLists[phaseIndex].size();
}

void World::Compact(int phaseIndex) {
  if (m_phaseHoles[phaseIndex] == 0) return;
  auto& list = m_phaseLists[phaseIndex];
  std::size_t out = 0;
  for (std::size_t in = 0; in < list.size(); ++in) {
    if (!list[in]) continue;
    list[in]->m_listSlot[phaseIndex] = static_cast<int>(out);
    list[out++] = list[in];
  }
  list.resize(out);
  m_phaseHoles[phaseIndex] = 0;
}

void World::ActivateComponent(Component& component) {
  if (component.m_destroyed) return;
  HookScope scope(*this);
  if (!component.m_awoken) {
    component.m_awoken = true;
    component.Awake();
  }
  if (component.m_destroyed || !component.m_enabled || component.m_onEnableCalled) return;
  if (!component.m_gameObject->m_activeInHierarchy) return;
  component.m_onEnableCalled = true;
  component.OnEnable();
  if (!component.m_started && component.m_startSlot < 0) {
    component.m_startSlot = static_cast<int>(m_startQueue.size());
    m_startQueue.push_back(&component);
  }
}

void World::DeactivateComponent(Component& component) {
  if (!component.m_onEnableCalled) return;
  HookScope scope(*this);
  component.m_onEnableCalled = false;
  component.OnDisable();
}

void World::RunStarts() {
  // Start may create objects whose Start must also run before their first Update: they join the
  // queue and run in a later round of this call.
  std::size_t begin = 0;
  for (int round = 0; round < 64 && begin < m_startQueue.size(); ++round) {
    const std::size_t end = m_startQueue.size();
    for (std::size_t i = begin; i < end; ++i) {
      Component* component = m_startQueue[i];
      if (!component) continue;
      m_startQueue[i] = nullptr;
      component->m_startSlot = -1;
      if (component->m_started || !component->IsActiveAndEnabled()) continue;
      component->m_started = true;
      component->Start();
    }
    begin = end;
  }
  // What a runaway chain of Starts left over waits for the next call.
  m_startQueue.erase(m_startQueue.begin(), m_startQueue.begin() + static_cast<std::ptrdiff_t>(begin));
  for (std::size_t i = 0; i < m_startQueue.size(); ++i)
    if (m_startQueue[i]) m_startQueue[i]->m_startSlot = static_cast<int>(i);
}

void World::LeaveStartQueue(Component& component) {
  if (component.m_startSlot < 0) return;
  m_startQueue[component.m_startSlot] = nullptr;
  component.m_startSlot = -1;
}

template <class F>
void World::RunPhase(int phaseIndex, F&& call) {
  ++m_phaseDepth[phaseIndex];
  auto& list = m_phaseLists[phaseIndex];
  const std::size_t count = list.size();  // components added meanwhile wait for the next frame
  for (std::size_t i = 0; i < count; ++i) {
    Component* component = list[i];
    if (component && component->m_started && component->m_enabled && component->m_gameObject->m_activeInHierarchy)
      call(*component);
  }
  if (--m_phaseDepth[phaseIndex] == 0 && ManyHoles(phaseIndex)) Compact(phaseIndex);
}

void World::RunFixedUpdate() {
  RunPhase(kPhaseIndexFixed, [](Component& c) { c.FixedUpdate(); });
}
void World::RunUpdate() {
  RunPhase(kPhaseIndexUpdate, [](Component& c) { c.Update(); });
}
void World::RunLateUpdate() {
  RunPhase(kPhaseIndexLate, [](Component& c) { c.LateUpdate(); });
}
void World::RunLateFixedUpdate() {
  RunPhase(kPhaseIndexLateFixed, [](Component& c) { c.LateFixedUpdate(); });
}
void World::RunGui() {
  RunPhase(kPhaseIndexGui, [](Component& c) { c.OnGUI(); });
}

std::size_t World::LiveComponentCount(int phaseIndex) const {
  std::size_t n = 0;
  for (Component* c : m_phaseLists[phaseIndex]) n += c != nullptr;
  return n;
}

void World::RequestDestroy(GameObject& object) {
  if (object.m_destroyRequested) return;
  object.m_destroyRequested = true;
  m_destroyObjects.emplace_back(&object);
}

void World::RequestDestroy(Component& component) {
  if (component.m_destroyRequested) return;
  component.m_destroyRequested = true;
  m_destroyComponents.emplace_back(&component);
}

void World::FlushDestroyQueue() {
  // OnDestroy may ask for more destruction; finish it within this frame.
  for (int round = 0; round < 64 && (!m_destroyObjects.empty() || !m_destroyComponents.empty()); ++round)
    DestroyListed(m_destroyComponents, m_destroyObjects);
}

void World::DestroyPostponed() {
  while (!m_postponedObjects.empty() || !m_postponedComponents.empty())
    DestroyListed(m_postponedComponents, m_postponedObjects);
  FinishUnloads();
}

void World::DestroyListed(std::vector<Ref<Component>>& components, std::vector<Ref<GameObject>>& objects) {
  // Taken out first: the hooks that run may list more, for the caller's next round.
  std::vector<Ref<Component>> takenComponents;
  takenComponents.swap(components);
  for (auto& ref : takenComponents)
    if (Component* c = ref.Get()) DestroyNow(*c);
  std::vector<Ref<GameObject>> takenObjects;
  takenObjects.swap(objects);
  for (auto& ref : takenObjects)
    if (GameObject* o = ref.Get()) DestroyNow(*o);
}

void World::DestroyNow(Component& component) {
  if (component.m_destroyed) return;
  GameObject& owner = *component.m_gameObject;
  if (owner.m_destroying) return;  // goes with its object
  if (m_hookDepth > 0) {
    m_postponedComponents.emplace_back(&component);
    return;
  }
  HookScope scope(*this);
  DeactivateComponent(component);
  component.m_destroyed = true;
  if (component.m_awoken) component.OnDestroy();
  UnregisterComponent(component);
  LeaveStartQueue(component);
  auto& list = owner.m_components;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == &component; });
  if (it != list.end()) list.erase(it);
  owner.RefreshReportListeners();
}

void World::DestroyNow(GameObject& object) {
  if (object.m_destroying) return;
  if (m_hookDepth > 0) {
    m_postponedObjects.emplace_back(&object);
    return;
  }
  HookScope scope(*this);
  Retire(object);
  // Free it: take it out of its owner's list.
  if (std::vector<std::unique_ptr<GameObject>>* owner = OwnerList(object)) {
    auto it = std::find_if(owner->begin(), owner->end(), [&](auto& o) { return o.get() == &object; });
    if (it != owner->end()) {
      std::unique_ptr<GameObject> doomed = std::move(*it);
      owner->erase(it);
      doomed.reset();
    }
  }
}

void World::DestroyNow(std::span<const Ref<GameObject>> objects) {
  if (m_hookDepth > 0) {
    for (const Ref<GameObject>& object : objects)
      if (object) m_postponedObjects.push_back(object);
    return;
  }
  HookScope scope(*this);
  std::vector<std::vector<std::unique_ptr<GameObject>>*> owners;
  for (const Ref<GameObject>& ref : objects) {
    GameObject* object = ref.Get();  // null for one that went with an earlier one's tree
    if (!object || object->m_destroying) continue;
    Retire(*object);
    if (auto* list = OwnerList(*object)) owners.push_back(list);
  }
  // Out of their owners' lists together, one pass per list: taking each out alone is linear in
  // its list, and a track is thousands of roots of one scene. Nothing is freed before every list
  // is done, so a list inside a tree that goes is still there to be passed over.
  std::sort(owners.begin(), owners.end(), std::less<>{});
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
  std::vector<std::unique_ptr<GameObject>> doomed;
  for (std::vector<std::unique_ptr<GameObject>>* list : owners) {
    const auto gone = std::stable_partition(list->begin(), list->end(),
                                            [](const auto& entry) { return !(entry->m_destroying && !entry->m_live); });
    std::move(gone, list->end(), std::back_inserter(doomed));
    list->erase(gone, list->end());
  }
  doomed.clear();  // freed once no list holds them
}

std::vector<std::unique_ptr<GameObject>>* World::OwnerList(GameObject& object) {
  if (object.m_parent) return &object.m_parent->m_children;
  return object.m_scene ? &object.m_scene->m_roots : nullptr;
}

void World::Retire(GameObject& object) {
  object.ForEachInTree([](GameObject& each) { each.m_destroying = true; });
  // OnDisable for what was active, then OnDestroy for what had woken, parents first. A part
  // retired already (a batch naming both a tree and something in it) is passed over.
  object.ForEachInTree([&](GameObject& each) {
    if (!each.m_live) return;
    for (std::size_t i = 0; i < each.m_components.size(); ++i) DeactivateComponent(*each.m_components[i]);
  });
  object.ForEachInTree([&](GameObject& each) {
    if (!each.m_live) return;
    for (std::size_t i = 0; i < each.m_components.size(); ++i) {
      Component& c = *each.m_components[i];
      if (c.m_destroyed) continue;
      c.m_destroyed = true;
      if (c.m_awoken) c.OnDestroy();
    }
  });
  object.ForEachInTree([&](GameObject& each) {
    if (!each.m_live) return;
    for (auto& c : each.m_components) {
      UnregisterComponent(*c);
      LeaveStartQueue(*c);
      c->EndLife();
    }
    each.m_live = false;
    each.EndLife();
  });
}

}  // namespace engine
