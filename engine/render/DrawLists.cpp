/*
 * Forwards to the draw lists that the current engine holds.
 */
#include "engine/render/DrawLists.h"

#include "engine/app/Engine.h"

namespace engine {

DrawLists& DrawLists::Current() { return Engine::Current().GetDrawLists(); }

}  // namespace engine
