/*
 * Poses the object by overwriting its local scale on all three axes.
 */
#include "engine/ui/TweenScale.h"

#include "engine/scene/Transform.h"

namespace engine {

void TweenScale::Apply(const glm::vec3& scale) { GetTransform().SetLocalScale(scale); }

}  // namespace engine
