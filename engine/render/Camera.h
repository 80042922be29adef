#pragma once

#include "engine/core/Color.h"
#include "engine/scene/Component.h"

namespace engine {

// A view into the world from its object, looking along +z. Data only: the renderer draws with it.
class Camera : public Component {
 public:
  // The camera the game draws with: the earliest enabled one still enabled; nullptr when none.
  static Camera* Main();

  float GetFieldOfView() const { return m_fieldOfView; }
  void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
  float GetNearClipPlane() const { return m_nearClipPlane; }
  void SetNearClipPlane(float distance) { m_nearClipPlane = distance; }
  float GetFarClipPlane() const { return m_farClipPlane; }
  void SetFarClipPlane(float distance) { m_farClipPlane = distance; }
  // The sky at the horizon, which is also the fog's colour.
  Color GetSkyColor() const { return m_skyColor; }
  void SetSkyColor(Color color) { m_skyColor = color; }
  // The sky straight up; the sky fades to it from the horizon. With an alpha of 0 (the default)
  // the sky is the one horizon colour.
  Color GetSkyZenithColor() const { return m_skyZenithColor; }
  void SetSkyZenithColor(Color color) { m_skyZenithColor = color; }

  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  float m_fieldOfView = 60.0f;  // vertical, degrees
  float m_nearClipPlane = 0.3f;
  float m_farClipPlane = 1000.0f;
  Color m_skyColor{0.49f, 0.71f, 0.92f, 1.0f};
  Color m_skyZenithColor{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
