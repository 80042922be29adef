#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// A box: `size` in the object's local units around `center`.
class BoxCollider : public Collider {
 public:
  const glm::vec3& GetCenter() const { return m_center; }
  void SetCenter(const glm::vec3& center);
  const glm::vec3& GetSize() const { return m_size; }
  void SetSize(const glm::vec3& size);

  ColliderShape GetShape() const override;
  void Describe(FieldVisitor& v) override;

 private:
  glm::vec3 m_center{0.0f};
  glm::vec3 m_size{1.0f};
};

}  // namespace engine
