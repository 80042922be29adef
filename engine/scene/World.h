#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/scene/ComponentPhase.h"
#include "engine/scene/Scene.h"

namespace engine {

class Component;
class GameObject;

// Every live scene object: the loaded scenes, the per-phase hook lists, the start queue, the
// deferred destruction queue and the routines. One per engine.
class World {
 public:
  World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  static World& Current();

  Scene& CreateScene(std::string name);
  Scene* ActiveScene() const { return m_activeScene; }
  void SetActiveScene(Scene* scene) { m_activeScene = scene; }
  Scene* FindScene(std::string_view name) const;
  std::vector<Scene*> LoadedScenes() const;  // without the DontDestroyOnLoad scene
  // The same scenes without building a list, for per-frame walks.
  template <class F>
  void ForEachLoadedScene(F&& visit) const {
    for (const auto& scene : m_scenes)
      if (scene.get() != m_dontDestroyScene) visit(*scene);
  }
  Scene& DontDestroyOnLoadScene() { return *m_dontDestroyScene; }
  // Where a scene comes in walks over every scene: the loaded ones in loading order, then the
  // one kept across loads.
  int SceneRank(const Scene& scene) const;
  // Bumped whenever live objects change places in the hierarchy (a new parent, another sibling
  // index, another scene), so orders kept by hierarchy know when to sort again.
  std::uint64_t HierarchyVersion() const { return m_hierarchyVersion; }
  void NoteHierarchyChanged() { ++m_hierarchyVersion; }
  // Takes the scene out of the loaded ones at once and destroys its objects, also those their
  // hooks make in it meanwhile; asked for by a hook during a walk over objects, the destruction
  // waits for the walk to end (see HookScope). The scene is freed once it is empty.
  void UnloadScene(Scene& scene);
  // Destroys every object of every scene at once, with their hooks (engine shutdown).
  void DestroyAllObjects();

  // Takes a not-yet-live tree into `scene` as a root and brings it to life: every component joins
  // its hook lists, then Awake and OnEnable run object by object, depth first.
  GameObject* AddRoot(std::unique_ptr<GameObject> root, Scene& scene);
  void BringToLife(GameObject& object);

  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void RunLateFixedUpdate();
  void RunGui();
  void RunRoutines() { m_routines.RunFrame(); }
  void FlushDestroyQueue();

  void RequestDestroy(GameObject& object);
  void RequestDestroy(Component& component);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  // Several trees: each one's hooks in turn, as one by one, then all leave their owners' lists
  // together. Until then the hooks of later ones still find the earlier in those lists, retired.
  void DestroyNow(std::span<const Ref<GameObject>> objects);

  RoutineScheduler& Routines() { return m_routines; }
  std::size_t LiveComponentCount(int phaseIndex) const;

  // Held while hooks run during a walk over objects (activation, destruction): an immediate
  // destruction asked for by such a hook waits until the outermost scope ends, so that the walk
  // never reaches an object the hook freed.
  class HookScope {
   public:
    explicit HookScope(World& world) : m_world(world) { ++m_world.m_hookDepth; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    ~HookScope() {
      if (--m_world.m_hookDepth == 0) m_world.DestroyPostponed();
    }

   private:
    World& m_world;
  };

  // Lifecycle plumbing used by GameObject and Component.
  void RegisterComponent(Component& component);
  void UnregisterComponent(Component& component);
  void ActivateComponent(Component& component);    // awake if needed, OnEnable if enabled
  void DeactivateComponent(Component& component);  // OnDisable if it had OnEnable

 private:
  template <class F>
  void RunPhase(int phaseIndex, F&& call);
  void Compact(int phaseIndex);
  bool ManyHoles(int phaseIndex) const;
  void LeaveStartQueue(Component& component);
  // A destruction's hooks and unregistering, parents first; the tree stays in its owner's list.
  void Retire(GameObject& object);
  static std::vector<std::unique_ptr<GameObject>>* OwnerList(GameObject& object);
  bool DestroyRoots(Scene& scene);  // false when the scene had none
  void DestroyPostponed();
  // Destroys what the lists name (components first), emptying them.
  void DestroyListed(std::vector<Ref<Component>>& components, std::vector<Ref<GameObject>>& objects);
  void FinishUnloads();

  std::vector<std::unique_ptr<Scene>> m_scenes;
  // Unloaded, but with objects left to destroy; no longer among the loaded scenes.
  std::vector<std::unique_ptr<Scene>> m_unloadingScenes;
  bool m_finishingUnloads = false;
  Scene* m_activeScene = nullptr;
  Scene* m_dontDestroyScene = nullptr;
  int m_nextSceneHandle = 1;
  std::uint64_t m_hierarchyVersion = 0;

  std::array<std::vector<Component*>, kComponentPhaseCount> m_phaseLists;
  std::array<int, kComponentPhaseCount> m_phaseHoles{};
  std::array<int, kComponentPhaseCount> m_phaseDepth{};
  // Waiting for Start; a component destroyed meanwhile empties its slot.
  std::vector<Component*> m_startQueue;
  std::vector<Ref<GameObject>> m_destroyObjects;
  std::vector<Ref<Component>> m_destroyComponents;
  int m_hookDepth = 0;
  std::vector<Ref<GameObject>> m_postponedObjects;
  std::vector<Ref<Component>> m_postponedComponents;
  RoutineScheduler m_routines;
};

}  // namespace engine
