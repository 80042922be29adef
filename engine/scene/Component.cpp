/*
 * Ties a component to its object and to the current World, which does the activation and routine
 * work forwarded from here. Whether a component is active combines its own flags with the state of
 * its object.
 */
#include "engine/scene/Component.h"

#include "engine/app/Engine.h"
#include "engine/scene/World.h"

namespace engine {

// The copy has no object and keeps fresh lifecycle flags and list slots, so it must be attached
// like a new component.
Component::Component(const Component& other)
    : Object(other), m_type(other.m_type), m_enabled(other.m_enabled) {}

Component::~Component() = default;

Transform& Component::GetTransform() const { return m_gameObject->GetTransform(); }

const std::string& Component::GetTypeName() const {
  static const std::string unknown = "Component";
  return m_type ? m_type->name : unknown;
}

bool Component::IsActiveAndEnabled() const {
  return m_enabled && !m_destroyed && m_gameObject && m_gameObject->ActiveInHierarchy();
}

bool Component::ListensTo(std::uint8_t report) const { return m_type && (m_type->reports & report) != 0; }

void Component::SetEnabled(bool enabled) {
  if (m_enabled == enabled) return;
  m_enabled = enabled;
  if (!m_gameObject || !m_gameObject->IsLive() || m_destroyed) return;
  auto& world = World::Current();
  // Enabling under an inactive object just stores the flag; UpdateActiveInHierarchy passes the
  // component to ActivateComponent when the object becomes active.
  if (enabled && m_gameObject->ActiveInHierarchy()) world.ActivateComponent(*this);
  else if (!enabled) world.DeactivateComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return World::Current().Routines().Start(*this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { World::Current().Routines().Stop(handle); }
void Component::StopAllRoutines() { World::Current().Routines().StopAll(*this); }

}  // namespace engine
