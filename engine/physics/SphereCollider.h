#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A ball of `radius` around `center`; the object's largest scale axis scales the radius.
class SphereCollider : public Collider {
 public:
  const glm::vec3& GetCenter() const { return m_center; }
  void SetCenter(const glm::vec3& center);
  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);

  ColliderShape GetShape() const override;
  void Describe(FieldVisitor& v) override;

 private:
  glm::vec3 m_center{0.0f};
  float m_radius = 0.5f;
};

}  // namespace engine
