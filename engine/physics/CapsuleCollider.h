#pragma once

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis (`direction` 0 = x, 1 = y, 2 = z); `height` includes both caps.
class CapsuleCollider : public Collider {
 public:
  const glm::vec3& GetCenter() const { return m_center; }
  void SetCenter(const glm::vec3& center);
  float GetRadius() const { return m_radius; }
  void SetRadius(float radius);
  float GetHeight() const { return m_height; }
  void SetHeight(float height);
  int GetDirection() const { return m_direction; }
  void SetDirection(int direction);

  ColliderShape GetShape() const override;
  void Describe(FieldVisitor& v) override;

 private:
  glm::vec3 m_center{0.0f};
  float m_radius = 0.5f;
  float m_height = 2.0f;
  std::int32_t m_direction = 1;
};

}  // namespace engine
