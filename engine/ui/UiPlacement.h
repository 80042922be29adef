#pragma once

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/ui/UiRect.h"

namespace engine {

class GameObject;

// Where one object of a widget tree sits on its canvas: its rectangle in its own space (the
// pivot at the origin) and the map from that space to canvas reference pixels (bottom-left
// origin), which carries the positions, rotations and scales of the object and its parents.
struct UiPlacement {
  UiRect rect;
  glm::mat4 toCanvas{1.0f};

  // The placement of `child` inside an object placed at `parent`: a RectWidget child by its
  // anchors, pivot, size offset and anchored position; an object without one keeps the
  // parent's rectangle and is moved by its local position (a transparent group).
  static UiPlacement OfChild(const UiPlacement& parent, const GameObject& child);

  // The rectangle's corners on the canvas: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec2, 4> Corners() const;
  // The smallest canvas rectangle around the corners (the rectangle itself when nothing rotates).
  UiRect Bounds() const;
  // Whether a canvas point falls inside the (possibly rotated) rectangle; never for a rectangle
  // squashed to nothing by a zero scale.
  bool Contains(const glm::vec2& canvasPoint) const;
};

}  // namespace engine
