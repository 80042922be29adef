#pragma once

#include "engine/scene/Component.h"
#include "race/IController.h"

// The race music. It takes part in every phase of the race controller, and no phase plays
// anything yet.
class MusicController : public engine::Component, public IController {
 public:
  void OnInit() override {}
  void OnReset() override {}
  void OnUpdate(float, float) override {}
  void OnStartGame() override {}
  void OnWin(WinType) override {}
  void OnFail(FailType) override {}
  void OnPause(bool) override {}
};
