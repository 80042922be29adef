#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/scene/ComponentPhase.h"

namespace engine {

class GameObject;
class Transform;
class FieldVisitor;
struct ComponentType;
class Collider;
struct ControllerColliderHit;


// Which physics reports a component class overrides; a report is sent only to those.
enum ComponentReport : std::uint8_t {
  kReportTriggerEnter = 1 << 0,
  kReportTriggerExit = 1 << 1,
  kReportControllerColliderHit = 1 << 2,
};

// A piece of behaviour or data on a scene object. Lifecycle, in the engine's frame order:
// Awake when it first becomes active, OnEnable each time it becomes active and enabled, Start
// before its first Update, then FixedUpdate / LateFixedUpdate / Update / LateUpdate, OnDisable,
// OnDestroy.
class Component : public Object {
 public:
  Component() = default;
  Component& operator=(const Component&) = delete;
  ~Component() override;

  GameObject& GetGameObject() const { return *m_gameObject; }
  Transform& GetTransform() const;
  const std::string& GetTypeName() const;

  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  // Whether the class overrides the hook of `report` (a ComponentReport).
  bool ListensTo(std::uint8_t report) const;

  // Designer fields: visit each by name (see FieldVisitor).
  virtual void Describe(FieldVisitor&) {}

  virtual void Awake() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  // In each fixed step after every FixedUpdate, before the rigid-body simulation: for what
  // follows bodies that other components move in their FixedUpdate (a chase camera).
  virtual void LateFixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  // The immediate-mode GUI pass of a drawn frame (GuiLayout), after LateUpdate and animation.
  virtual void OnGUI() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnControllerColliderHit(const ControllerColliderHit&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

  // The hooks class T overrides, for the engine's per-phase lists.
  template <class T>
  static constexpr std::uint8_t PhasesOf() {
    std::uint8_t mask = 0;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kPhaseFixedUpdate;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kPhaseUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kPhaseLateUpdate;
    if (!std::is_same_v<decltype(&T::LateFixedUpdate), void (Component::*)()>) mask |= kPhaseLateFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) mask |= kPhaseGui;
    return mask;
  }
  // The physics reports class T overrides.
  template <class T>
  static constexpr std::uint8_t ReportsOf() {
    std::uint8_t mask = 0;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) mask |= kReportTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) mask |= kReportTriggerExit;
    if (!std::is_same_v<decltype(&T::OnControllerColliderHit), void (Component::*)(const ControllerColliderHit&)>)
      mask |= kReportControllerColliderHit;
    return mask;
  }

 protected:
  // Clones are default-constructed and take the described fields (CopyDesignerState); a copy is
  // made only of a class that has no default constructor.
  Component(const Component& other);

 private:
  friend class GameObject;
  friend class World;
  friend class GameObjectCloner;

  GameObject* m_gameObject = nullptr;
  const ComponentType* m_type = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_onEnableCalled = false;
  bool m_destroyRequested = false;
  bool m_destroyed = false;
  // Slots in the world's per-phase lists and in its start queue (-1 when absent).
  int m_listSlot[kComponentPhaseCount] = {-1, -1, -1, -1, -1};
  int m_startSlot = -1;
};

}  // namespace engine

#include "engine/scene/ComponentType.h"
#include "engine/scene/GameObject.h"
