/*
 * Holds a ball's centre and radius and builds a fresh ColliderShape from them on each GetShape.
 * The setters store before calling ShapeChanged, so a shape read from then on has the new value.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void SphereCollider::SetCenter(const glm::vec3& center) {
  m_center = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  m_radius = radius;
  ShapeChanged();
}

ColliderShape SphereCollider::GetShape() const {
  ColliderShape shape;
  shape.kind = ColliderShape::Kind::Sphere;
  shape.center = m_center;
  shape.radius = m_radius;
  return shape;
}

void SphereCollider::Describe(FieldVisitor& v) {
  Collider::Describe(v);
  v("m_center", m_center);
  v("m_radius", m_radius);
}

}  // namespace engine
