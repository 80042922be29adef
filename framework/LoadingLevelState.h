#pragma once

#include <string>

#include "framework/State.h"
#include "framework/StateName.h"

// Loads the race scene behind the loading curtain, opens the curtain when the scene is there,
// and hands over to the level state once the curtain is open.
class LoadingLevelState final : public State {
 public:
  static constexpr const char* kSceneName = "Game";

  void OnEnter() override;
  void OnUpdate(float, float) override {}
  void OnExit() override;
  int GetName() const override { return static_cast<int>(StateName::LoadingLevelState); }
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

 private:
  void OnSceneLoadingFinishe(const std::string& sceneName);
  // The race cannot start: the error goes to the log, onto the closed curtain and to the engine,
  // which ends the program with it.
  void OnSceneLoadingFailed(const std::string& sceneName, const std::string& error);
  void OnLoadingFinished();
};
