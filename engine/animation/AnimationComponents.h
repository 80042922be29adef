#pragma once

namespace engine {

// Registers the scene components of engine/animation under their JSON type names (Animator).
void RegisterAnimationComponents();

}  // namespace engine
