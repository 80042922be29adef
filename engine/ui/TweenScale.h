#pragma once

#include <glm/vec3.hpp>

#include "engine/ui/Tweener.h"

namespace engine {

// Scales the object (its local scale) from "from" to "to" ([x, y, z]) as the factor goes from 0
// to 1; see Tweener.
class TweenScale final : public Tweener {
 public:
  void Describe(FieldVisitor& v) override;

  const glm::vec3& From() const { return m_from; }
  const glm::vec3& To() const { return m_to; }
  void SetFrom(const glm::vec3& from) { m_from = from; }
  void SetTo(const glm::vec3& to) { m_to = to; }

 protected:
  void OnSample(float easedFactor, bool isFinished) override;

 private:
  glm::vec3 m_from{1.0f};
  glm::vec3 m_to{1.0f};
};

}  // namespace engine
