/*
 * Ties a component's enabled life to its place in the physics world: enabling adds it, disabling
 * removes it, and a non-null m_proxy marks it as present. Shape changes and bounds queries reach
 * the world only while that proxy exists.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

Collider::~Collider() {
  // A collider destroyed without OnDisable (its engine went first) must not stay in a world.
  if (m_proxy) PhysicsWorld::Current().RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
  // Setting the same value again costs no rebuild.
  if (m_isTrigger == isTrigger) return;
  m_isTrigger = isTrigger;
  ShapeChanged();
}

Rigidbody* Collider::GetAttachedRigidbody() const {
  Rigidbody* body = GetComponent<Rigidbody>();
  // A Rigidbody that is out of the world counts as none.
  return body && body->IsInWorld() ? body : nullptr;
}

Bounds Collider::GetBounds() const { return m_proxy ? PhysicsWorld::Current().ColliderBounds(*this) : Bounds{}; }

void Collider::ShapeChanged() {
  if (m_proxy) PhysicsWorld::Current().RebuildCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Current().AddCollider(*this); }
void Collider::OnDisable() { PhysicsWorld::Current().RemoveCollider(*this); }

void Collider::Describe(FieldVisitor& v) { v("m_isTrigger", m_isTrigger); }

}  // namespace engine
