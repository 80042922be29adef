#pragma once

namespace engine {

// Registers the scene components of engine/render under their JSON type names (MeshRenderer,
// ParticleEffect, TextLabel3D, Camera).
void RegisterRenderComponents();

}  // namespace engine
