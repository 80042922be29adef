/*
 * Poses the object by overwriting its whole local position, z included.
 */
#include "engine/ui/TweenPosition.h"

#include "engine/scene/Transform.h"

namespace engine {

void TweenPosition::Apply(const glm::vec3& position) { GetTransform().SetLocalPosition(position); }

}  // namespace engine
