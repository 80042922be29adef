#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/RegistrationList.h"
#include "engine/scene/Component.h"

namespace engine {

// A line of text placed in the world at its object (a rider's place label), facing the camera.
// JSON fields: "m_text", "m_color", "m_size" (capital height, world units), "m_shadowColor" (a
// copy drawn a little down and right behind the text, for reading it over bright and dark
// alike; alpha 0, the default, for none), "m_nearFade" (world units along the view: the label
// fades out from this depth to half of it, so one right by the camera does not fill the view;
// 0 for never).
class TextLabel3D : public Component {
 public:
  const std::string& GetText() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }
  Color GetColor() const { return m_color; }
  void SetColor(Color color) { m_color = color; }
  float GetSize() const { return m_size; }
  void SetSize(float size) { m_size = size; }
  Color GetShadowColor() const { return m_shadowColor; }
  void SetShadowColor(Color color) { m_shadowColor = color; }
  float GetNearFade() const { return m_nearFade; }
  void SetNearFade(float depth) { m_nearFade = depth; }

  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  std::string m_text;
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
  float m_size = 0.5f;  // height of a capital letter, world units
  Color m_shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
  float m_nearFade = 0.0f;
  RegistrationList<TextLabel3D>::Slot m_drawSlot;  // in the engine's draw lists while enabled
};

}  // namespace engine
