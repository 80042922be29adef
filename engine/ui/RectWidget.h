#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/UiPlacement.h"
#include "engine/ui/UiRect.h"

namespace engine {

// The rectangle of a widget inside its parent's rectangle, in reference pixels of its canvas
// (see UiRoot). Anchors are fractions of the parent's rectangle (min = max: a point, the
// rectangle keeps its size; min < max: the rectangle stretches with the parent); the size is
// the anchors' span plus `sizeDelta`; the pivot is the point of the rectangle, as fractions of
// its size, that sits at the anchored position and that scale and rotation turn about.
//
// The anchored position (the pivot's offset from the anchors' reference point) IS the x and y
// of the object's Transform local position: the Transform is the only store, so code that
// moves a widget by its local position and code that sets the anchored position do the same
// thing, and there is nothing to keep in sync. Local z is kept and plays no part in the layout.
// Scale and rotation are those of the Transform too.
//
// JSON fields: "anchorMin", "anchorMax", "pivot", "sizeDelta" ([x, y]) and "anchoredPosition"
// ([x, y], written into the Transform: it wins over "transform.position" x and y).
class RectWidget final : public Component {
 public:
  void Describe(FieldVisitor& v) override;

  const glm::vec2& AnchorMin() const { return m_anchorMin; }
  const glm::vec2& AnchorMax() const { return m_anchorMax; }
  const glm::vec2& Pivot() const { return m_pivot; }
  const glm::vec2& SizeDelta() const { return m_sizeDelta; }
  void SetAnchorMin(const glm::vec2& anchor) { m_anchorMin = anchor; }
  void SetAnchorMax(const glm::vec2& anchor) { m_anchorMax = anchor; }
  void SetPivot(const glm::vec2& pivot) { m_pivot = pivot; }
  void SetSizeDelta(const glm::vec2& sizeDelta) { m_sizeDelta = sizeDelta; }
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(const glm::vec2& position);

  // For a parent rectangle given in the parent's own space: this rectangle in its own space
  // (pivot at the origin), and where the pivot lands in the parent's space.
  UiRect LocalRect(const UiRect& parentRect) const;
  glm::vec2 PivotInParent(const UiRect& parentRect) const;

  // Placement on the canvas of the nearest UiRoot at or above this object, for a screen of the
  // given size (the canvas size follows the screen's aspect). Without a root above, the widget
  // lies on a default canvas of the reference resolution.
  UiPlacement Placement(int screenWidth, int screenHeight) const;
  // The rectangle in reference pixels from the canvas's bottom-left corner, through the anchors
  // of every parent; with rotation or scale on the way, the bounds of the turned rectangle.
  UiRect WorldRect(int screenWidth, int screenHeight) const;
  UiRect WorldRect() const;  // for the current engine's screen
  // The same in screen pixels, bottom-left origin.
  UiRect ScreenRect(int screenWidth, int screenHeight) const;

 private:
  glm::vec2 m_anchorMin{0.5f, 0.5f};
  glm::vec2 m_anchorMax{0.5f, 0.5f};
  glm::vec2 m_pivot{0.5f, 0.5f};
  glm::vec2 m_sizeDelta{100.0f, 100.0f};
};

}  // namespace engine
