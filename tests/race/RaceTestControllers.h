#pragma once

#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "race/CameraController.h"
#include "race/IController.h"
#include "race/InputController.h"
#include "race/MapController.h"
#include "race/MusicController.h"
#include "race/RoleController.h"

// Every phase call a recording sub-controller receives, as "object.Operation", in call order.
inline std::vector<std::string>& ControllerJournal() {
  static std::vector<std::string> journal;
  return journal;
}

// A sub-controller that records its phases instead of acting on them (the track, roster, camera
// and input of a race are beside the point of the race controller's order).
template <class Base>
class Recording : public Base {
 public:
  void OnInit() override { Write("OnInit"); }
  void OnReset() override { Write("OnReset"); }
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override {
    Write("OnUpdate");
    lastDeltaTime = deltaTime;
    lastUnscaledDeltaTime = unscaledDeltaTime;
  }
  void OnStartGame() override { Write("OnStartGame"); }
  void OnWin(WinType) override { Write("OnWin"); }
  void OnFail(FailType) override { Write("OnFail"); }
  void OnPause(bool pause) override { Write(pause ? "OnPause(true)" : "OnPause(false)"); }

  float lastDeltaTime = -1.0f;
  float lastUnscaledDeltaTime = -1.0f;

 private:
  void Write(const char* operation) {
    ControllerJournal().push_back(this->GetGameObject().GetName() + "." + operation);
  }
};

// A recording roster that shows no browse rider at set-up: the tests place their own riders.
class RecordingRole : public Recording<RoleController> {
 public:
  void CreateBrowsePlayer() override {}
};

inline void RegisterRecordingControllers() {
  engine::ComponentRegistry::Register<Recording<MapController>>("RecordingMap");
  engine::ComponentRegistry::Register<Recording<MusicController>>("RecordingMusic");
  engine::ComponentRegistry::Register<RecordingRole>("RecordingRole");
  engine::ComponentRegistry::Register<Recording<CameraController>>("RecordingCamera");
  engine::ComponentRegistry::Register<Recording<InputController>>("RecordingInput");
}

// A race scene whose controller drives recording sub-controllers named map, music, role, camera
// and input.
inline const char* RecordingRaceScene() {
  return R"({"objects": [{
  "name": "GameController",
  "components": [{"type": "GameController",
    "m_mapController": "GameController/map", "m_cameraController": "GameController/camera",
    "m_musicController": "GameController/music", "m_roleController": "GameController/role",
    "m_inputController": "GameController/input"}],
  "children": [
    {"name": "map", "components": [{"type": "RecordingMap"}]},
    {"name": "camera", "components": [{"type": "RecordingCamera"}]},
    {"name": "music", "components": [{"type": "RecordingMusic"}]},
    {"name": "role", "components": [{"type": "RecordingRole"}]},
    {"name": "input", "components": [{"type": "RecordingInput"}]}]}]})";
}
