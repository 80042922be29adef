#pragma once

#include "engine/core/RegistrationList.h"

namespace engine {

class DirectionalLight;
class MeshRenderer;
class TextLabel3D;

// What the 3D view draws: the enabled mesh renderers, place labels and lights, listed by the
// components as they are enabled and disabled, so drawing and the fixed steps' pose records walk
// no objects. One per engine; particle effects are listed by the particle system.
class DrawLists {
 public:
  static DrawLists& Current();

  RegistrationList<MeshRenderer>& Renderers() { return m_renderers; }
  const RegistrationList<MeshRenderer>& Renderers() const { return m_renderers; }
  RegistrationList<TextLabel3D>& Labels() { return m_labels; }
  const RegistrationList<TextLabel3D>& Labels() const { return m_labels; }
  RegistrationList<DirectionalLight>& Lights() { return m_lights; }
  // The scene's light: the earliest enabled one still enabled; nullptr when none.
  const DirectionalLight* Light() const { return m_lights.First(); }

 private:
  RegistrationList<MeshRenderer> m_renderers;
  RegistrationList<TextLabel3D> m_labels;
  RegistrationList<DirectionalLight> m_lights;
};

}  // namespace engine
