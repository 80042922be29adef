#pragma once

#include <functional>
#include <string>

#include "framework/LoadingType.h"

// The loading curtain as the framework's states and boot see it: a screen (registered under
// ViewName::LoadingViewModule by the game) that plays a motion and calls back at its end.
class ILoadingView {
 public:
  virtual ~ILoadingView() = default;

  // Starts the motion `type` and stores `finished` for its end; Null changes only the fading flag.
  virtual void Play(LoadingType type, std::function<void()> finished, bool isFading) = 0;
  // Shows why loading stopped, in place of the curtain's label; the curtain stays closed.
  virtual void ShowError(const std::string& message) = 0;
};
