#pragma once

#include <string>
#include <vector>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "race/IController.h"
#include "race/MapController.h"
#include "race/MusicController.h"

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

// A plain sub-controller, for the roster, camera and input that have no class of their own yet.
class PlainController : public engine::Component, public IController {};

inline void RegisterRecordingControllers() {
  engine::ComponentRegistry::Register<Recording<MapController>>("RecordingMap");
  engine::ComponentRegistry::Register<Recording<MusicController>>("RecordingMusic");
  engine::ComponentRegistry::Register<Recording<PlainController>>("RecordingController");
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
    {"name": "camera", "components": [{"type": "RecordingController"}]},
    {"name": "music", "components": [{"type": "RecordingMusic"}]},
    {"name": "role", "components": [{"type": "RecordingController"}]},
    {"name": "input", "components": [{"type": "RecordingController"}]}]}]})";
}
