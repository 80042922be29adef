#pragma once

#include "framework/State.h"
#include "framework/StateName.h"

// The game proper: opens the login screen; the screens and the race drive the game from there.
class LevelState final : public State {
 public:
  void OnEnter() override;
  void OnUpdate(float, float) override {}
  void OnExit() override {}
  int GetName() const override { return static_cast<int>(StateName::LevelState); }
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}
};
