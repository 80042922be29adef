#pragma once

#include "race/FailType.h"
#include "race/WinType.h"

// The contract of the race controller's sub-controllers: the race phases, in slot order.
class IController {
 public:
  virtual ~IController() = default;
  virtual void OnInit() = 0;
  virtual void OnReset() = 0;
  // Seconds of scaled and of unscaled frame time.
  virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
  virtual void OnStartGame() = 0;
  virtual void OnWin(WinType type) = 0;
  virtual void OnFail(FailType type) = 0;
  virtual void OnPause(bool pause) = 0;
};
