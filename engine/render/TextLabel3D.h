#pragma once

#include <string>

#include "engine/core/Color.h"
#include "engine/core/RegistrationList.h"
#include "engine/scene/Component.h"

namespace engine {

// A line of text placed in the world at its object (a rider's place label), facing the camera.
class TextLabel3D : public Component {
 public:
  const std::string& GetText() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }
  Color GetColor() const { return m_color; }
  void SetColor(Color color) { m_color = color; }
  float GetSize() const { return m_size; }
  void SetSize(float size) { m_size = size; }

  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  std::string m_text;
  Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
  float m_size = 0.5f;  // height of a capital letter, world units
  RegistrationList<TextLabel3D>::Slot m_drawSlot;  // in the engine's draw lists while enabled
};

}  // namespace engine
