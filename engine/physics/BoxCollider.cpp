/*
 * Stores a box's centre and size and offers them as a collider shape and as named fields.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void BoxCollider::SetCenter(const glm::vec3& center) {
  m_center = center;
  // Called after the store, so GetShape already returns the new box.
  ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
  m_size = size;
  ShapeChanged();
}

ColliderShape BoxCollider::GetShape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Box;
  shape.center = m_center;
  shape.size = m_size;
  return shape;
}

void BoxCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("m_center", m_center);
  v("m_size", m_size);
}

}  // namespace engine
