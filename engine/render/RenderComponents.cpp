/*
 * Ties component classes of the renderer to name strings in ComponentRegistry through one
 * function, which keeps no state of its own.
 */
#include "engine/render/RenderComponents.h"

#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterRenderComponents() {
  // The string is a literal, not derived from the class: renaming the C++ type leaves the JSON
  // name as it is, while editing the string changes what scene data must say.
  ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
  ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
  ComponentRegistry::Register<TextLabel3D>("TextLabel3D");
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<DirectionalLight>("DirectionalLight");
}

}  // namespace engine
