/*
 * Setters store the new value before calling ShapeChanged, which has the physics world rebuild the
 * collider if it is in one; GetShape then describes the capsule from the stored fields, with no
 * scale applied.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void CapsuleCollider::SetCenter(const glm::vec3& center) {
  m_center = center;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  m_radius = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  m_height = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
  m_direction = std::clamp(direction, 0, 2);
  ShapeChanged();
}

ColliderShape CapsuleCollider::GetShape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Capsule;
  shape.center = m_center;
  shape.radius = m_radius;
  shape.height = m_height;
  // Clamped again because Describe hands m_direction to the visitor directly, past the clamp in
  // SetDirection: a 5 stored that way still yields axis 2.
  shape.direction = std::clamp<int>(m_direction, 0, 2);
  return shape;
}

void CapsuleCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("m_center", m_center);
  v("m_radius", m_radius);
  v("m_height", m_height);
  v("m_direction", m_direction);
}

}  // namespace engine
