#pragma once

#include "engine/core/Color.h"
#include "engine/core/RegistrationList.h"
#include "engine/scene/Component.h"

namespace engine {

// The sun of the 3D view: light travelling along its object's forward axis (+z), an ambient
// colour for what the light does not reach, and distance fog toward the camera's sky colour.
// Data only: the renderer reads the earliest enabled one still enabled; without one it uses its
// defaults.
//
// JSON fields: "m_color", "m_ambient" (colours), "m_fogStart", "m_fogEnd" (world units from the
// camera; 0 for both: from 35% of the camera's far plane to the far plane).
class DirectionalLight : public Component {
 public:
  Color GetColor() const { return m_color; }
  void SetColor(Color color) { m_color = color; }
  Color GetAmbient() const { return m_ambient; }
  void SetAmbient(Color ambient) { m_ambient = ambient; }
  float GetFogStart() const { return m_fogStart; }
  float GetFogEnd() const { return m_fogEnd; }
  void SetFog(float start, float end) {
    m_fogStart = start;
    m_fogEnd = end;
  }

  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  Color m_color{1.0f, 0.97f, 0.9f, 1.0f};
  Color m_ambient{0.42f, 0.45f, 0.52f, 1.0f};
  float m_fogStart = 0.0f;
  float m_fogEnd = 0.0f;
  RegistrationList<DirectionalLight>::Slot m_drawSlot;  // in the engine's draw lists while enabled
};

}  // namespace engine
