/*
 * Binds the Animator component to its type name.
 */
#include "engine/animation/AnimationComponents.h"

#include "engine/animation/Animator.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

// Runs again for each Engine constructed, so repeat registration must stay harmless.
void RegisterAnimationComponents() { ComponentRegistry::Register<Animator>("Animator"); }

}  // namespace engine
