#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A single run of UTF-8 text laid out inside its object's RectWidget.
//
// JSON fields: "text" (UTF-8, default empty), "color" (default white), "fontSize" (reference
// pixels, default 32), "alignment" (TextAlignment as an integer, default 4 = MiddleCenter),
// "raycastTarget" (default false: a label on a button lets the tap through to the button),
// "outlineColor" (default transparent: none) and "outlineWidth" (reference pixels, default 3): a
// rim drawn around every glyph, so the text reads over a busy 3D view; "shrinkToFit" (default
// false): a single line wider than its rectangle is drawn smaller to fit, down to 60 % of
// fontSize, and beyond that cut short with "…" (a name of any length on a plate of fixed width).
class Text final : public Component {
 public:
  // Where the text sits in its rectangle: rows top to bottom, columns left to right.
  enum class Alignment : int {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
  };

  void Describe(FieldVisitor& v) override;

  const std::string& GetText() const { return m_text; }
  // Copies into the text's own buffer, so a label set every frame allocates only when it grows.
  void SetText(std::string_view text) { m_text.assign(text); }
  // Room for texts up to `bytes` long, for a label that shows one changing text after another.
  void ReserveText(std::size_t bytes) { m_text.reserve(bytes); }
  const Color& GetColor() const { return m_color; }
  void SetColor(const Color& color) { m_color = color; }
  int FontSize() const { return m_fontSize; }
  void SetFontSize(int size) { m_fontSize = size; }
  Alignment GetAlignment() const { return m_alignment; }
  void SetAlignment(Alignment alignment) { m_alignment = alignment; }
  const Color& OutlineColor() const { return m_outlineColor; }
  void SetOutlineColor(const Color& color) { m_outlineColor = color; }
  float OutlineWidth() const { return m_outlineWidth; }
  void SetOutlineWidth(float width) { m_outlineWidth = width; }
  bool ShrinkToFit() const { return m_shrinkToFit; }
  void SetShrinkToFit(bool shrink) { m_shrinkToFit = shrink; }
  bool RaycastTarget() const { return m_raycastTarget; }
  void SetRaycastTarget(bool target) { m_raycastTarget = target; }

 private:
  std::string m_text;
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
  int m_fontSize = 32;
  Alignment m_alignment = Alignment::MiddleCenter;
  bool m_raycastTarget = false;
  Color m_outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
  float m_outlineWidth = 3.0f;
  bool m_shrinkToFit = false;
};

}  // namespace engine
