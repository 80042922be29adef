#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A filled rectangle over its object's RectWidget: a colour (alpha included) that tints an
// optional texture. A raycast target takes taps at its rectangle, for a Button or InputField
// at or above it, and keeps them from widgets drawn below.
//
// JSON fields: "color" ([r, g, b] or [r, g, b, a], default white), "texture" (resource path,
// default none: a plain colour), "raycastTarget" (default true).
class Image final : public Component {
 public:
  void Describe(FieldVisitor& v) override;

  const Color& GetColor() const { return m_color; }
  void SetColor(const Color& color) { m_color = color; }
  // Resource path of the texture ("UI/Panel"); empty for none.
  const std::string& TexturePath() const { return m_texture; }
  void SetTexturePath(std::string path) { m_texture = std::move(path); }
  bool RaycastTarget() const { return m_raycastTarget; }
  void SetRaycastTarget(bool target) { m_raycastTarget = target; }

 private:
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string m_texture;
  bool m_raycastTarget = true;
};

}  // namespace engine
