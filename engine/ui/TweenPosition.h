#pragma once

#include "engine/ui/Vector3Tweener.h"

namespace engine {

// Moves the object's local position (for a widget: its anchored position, with z) from "from"
// to "to" as the factor goes from 0 to 1; see Tweener.
class TweenPosition final : public Vector3Tweener {
 public:
  TweenPosition() : Vector3Tweener(glm::vec3(0.0f)) {}

 protected:
  void Apply(const glm::vec3& position) override;
};

}  // namespace engine
