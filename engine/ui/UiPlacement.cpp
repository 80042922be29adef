/*
 * Carries a rectangle and a local-to-canvas matrix down a widget tree, one parent-to-child step at
 * a time, and answers geometric questions about the result. OfChild builds a child's placement
 * from its parent's, so parents have to be placed first. Corners maps the rectangle out to the
 * canvas and Bounds boxes those corners, while Contains goes the other way and brings a canvas
 * point back into the rectangle's own space.
 */
#include "engine/ui/UiPlacement.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectWidget.h"

namespace engine {
namespace {

glm::vec2 Apply(const glm::mat4& m, const glm::vec2& p) {
  const glm::vec4 out = m * glm::vec4(p, 0.0f, 1.0f);
  return {out.x, out.y};
}

}  // namespace

UiPlacement UiPlacement::OfChild(const UiPlacement& parent, const GameObject& child) {
  const Transform& t = child.GetTransform();
  const glm::mat4 turnAndScale = glm::mat4_cast(t.LocalRotation()) * glm::scale(glm::mat4(1.0f), t.LocalScale());
  UiPlacement placed;
  if (const RectWidget* widget = child.GetComponent<RectWidget>()) {
    placed.rect = widget->LocalRect(parent.rect);
    const glm::vec2 pivot = widget->PivotInParent(parent.rect);
    // Applied right to left: scale and turn about the origin, which is the pivot, then move the
    // pivot to its place in the parent, then the parent's own map.
    placed.toCanvas = parent.toCanvas * glm::translate(glm::mat4(1.0f), glm::vec3(pivot, t.LocalPosition().z)) * turnAndScale;
  } else {
    placed.rect = parent.rect;
    placed.toCanvas = parent.toCanvas * glm::translate(glm::mat4(1.0f), t.LocalPosition()) * turnAndScale;
  }
  return placed;
}

std::array<glm::vec2, 4> UiPlacement::Corners() const {
  const glm::vec2 lo = rect.min;
  const glm::vec2 hi = rect.Max();
  return {Apply(toCanvas, lo), Apply(toCanvas, {lo.x, hi.y}), Apply(toCanvas, hi), Apply(toCanvas, {hi.x, lo.y})};
}

UiRect UiPlacement::Bounds() const {
  const auto corners = Corners();
  glm::vec2 lo = corners[0];
  glm::vec2 hi = corners[0];
  for (const glm::vec2& c : corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  return {lo, hi - lo};
}

bool UiPlacement::Contains(const glm::vec2& canvasPoint) const {
  // The canvas is seen straight on, so only the x-y part of the map matters; undo it by hand.
  const float a = toCanvas[0][0], b = toCanvas[1][0], c = toCanvas[0][1], d = toCanvas[1][1];
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return false;
  // Takes off the translation, then applies the 2x2 inverse. With scale 2 and translation (10, 0),
  // canvas point (14, 6) gives p (4, 6), det 4 and local (2, 3).
  const glm::vec2 p = canvasPoint - glm::vec2(toCanvas[3][0], toCanvas[3][1]);
  const glm::vec2 local{(d * p.x - b * p.y) / det, (a * p.y - c * p.x) / det};
  return rect.Contains(local);
}

}  // namespace engine
