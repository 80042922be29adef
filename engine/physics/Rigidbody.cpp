/*
 * Keeps a body's settings and the velocities last set on it, and passes calls to the current
 * physics world only while m_proxy is set. Enabling and disabling ask that world to add or remove
 * the body. A changed setting is stored first and then goes through SettingsChanged, which has the
 * world rebuild a body it already holds.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

Rigidbody::~Rigidbody() {
  if (m_proxy) PhysicsWorld::Current().RemoveRigidbody(*this);
}

glm::vec3 Rigidbody::GetVelocity() const { return m_proxy ? PhysicsWorld::Current().BodyVelocity(*this) : m_velocity; }

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
  // Stored whether or not there is a proxy, but GetVelocity reads the world's value while there is
  // one.
  m_velocity = velocity;
  if (m_proxy) PhysicsWorld::Current().SetBodyVelocity(*this, velocity);
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
  return m_proxy ? PhysicsWorld::Current().BodyAngularVelocity(*this) : m_angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
  m_angularVelocity = velocity;
  if (m_proxy) PhysicsWorld::Current().SetBodyAngularVelocity(*this, velocity);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (m_proxy && !m_isKinematic) PhysicsWorld::Current().AddBodyForce(*this, force, mode);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Setting the same value again returns here, so it costs no rebuild.
  if (m_isKinematic == kinematic) return;
  m_isKinematic = kinematic;
  SettingsChanged();
}

void Rigidbody::SetUseGravity(bool useGravity) {
  m_useGravity = useGravity;
  SettingsChanged();
}

void Rigidbody::SetMass(float mass) {
  // Zero or a negative mass becomes 0.0001, which keeps force / mass finite.
  m_mass = std::max(mass, 1e-4f);
  SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
  // A drag of 1.5 is stored as 1 and -0.2 as 0.
  m_drag = std::clamp(drag, 0.0f, 1.0f);
  SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
  m_angularDrag = std::clamp(drag, 0.0f, 1.0f);
  SettingsChanged();
}

bool Rigidbody::IsSleeping() const { return m_proxy && PhysicsWorld::Current().IsBodySleeping(*this); }

void Rigidbody::WakeUp() {
  if (m_proxy) PhysicsWorld::Current().WakeBody(*this);
}

void Rigidbody::SettingsChanged() {
  if (m_proxy) PhysicsWorld::Current().RebuildRigidbody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().AddRigidbody(*this); }
void Rigidbody::OnDisable() { PhysicsWorld::Current().RemoveRigidbody(*this); }

void Rigidbody::Describe(FieldVisitor& v) {
  v("m_mass", m_mass);
  v("m_drag", m_drag);
  v("m_angularDrag", m_angularDrag);
  v("m_useGravity", m_useGravity);
  v("m_isKinematic", m_isKinematic);
}

}  // namespace engine
