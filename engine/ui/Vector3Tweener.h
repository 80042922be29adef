#pragma once

#include <glm/vec3.hpp>

#include "engine/ui/Tweener.h"

namespace engine {

// A tween between two vectors, "from" and "to" ([x, y, z]), that the subclass applies to its
// object; see Tweener for the timing.
class Vector3Tweener : public Tweener {
 public:
  void Describe(FieldVisitor& v) override;

  const glm::vec3& From() const { return m_from; }
  const glm::vec3& To() const { return m_to; }
  void SetFrom(const glm::vec3& from) { m_from = from; }
  void SetTo(const glm::vec3& to) { m_to = to; }

 protected:
  // Both ends start at `rest`, the pose that leaves the object as it is.
  explicit Vector3Tweener(const glm::vec3& rest) : m_from(rest), m_to(rest) {}

  void OnSample(float easedFactor, bool isFinished) override;
  virtual void Apply(const glm::vec3& value) = 0;

 private:
  glm::vec3 m_from;
  glm::vec3 m_to;
};

}  // namespace engine
