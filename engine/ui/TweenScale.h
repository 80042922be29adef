#pragma once

#include "engine/ui/Vector3Tweener.h"

namespace engine {

// Scales the object (its local scale) from "from" to "to" as the factor goes from 0 to 1; see
// Tweener.
class TweenScale final : public Vector3Tweener {
 public:
  TweenScale() : Vector3Tweener(glm::vec3(1.0f)) {}

 protected:
  void Apply(const glm::vec3& scale) override;
};

}  // namespace engine
