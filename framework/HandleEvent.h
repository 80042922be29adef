#pragma once

#include <any>

#include "engine/core/Delegate.h"

// A message handler: (message type, payload). Two handlers bound to the same method of the same
// receiver are equal, so a freshly bound one unregisters the one registered earlier:
//   HandleEvent::Bind<&GameController::OnStart>(this)
using HandleEvent = engine::Delegate<void(int, const std::any&)>;
