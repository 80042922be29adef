#pragma once

#include <any>

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "race/FailType.h"
#include "race/GameState.h"
#include "race/CameraController.h"
#include "race/IController.h"
#include "race/InputController.h"
#include "race/MapController.h"
#include "race/MusicController.h"
#include "race/RoleController.h"
#include "race/WinType.h"

// The race controller: drives its sub-controllers through every phase of a race in a fixed order
// per phase, keeps the race state, starts and restarts the race on the two button messages and,
// once a race has ended, opens the win or fail screen after a short wait. Elements and riders
// reach it through TheController().
class GameController : public engine::Component {
 public:
  // The running race controller; null when there is none.
  static GameController* TheController() { return ms_theController.Get(); }

  // Set-up, then the two bus handlers.
  void Start() override;
  // A focus change of the window first (lost: pause, regained: resume), then the track's
  // elements, then the touch input.
  void Update() override;
  // The roster (riders, ranking, pacing), the music, then the camera after the riders moved.
  void LateUpdate() override;
  void OnDestroy() override;

  void OnStartGame();
  // Acts only while a race runs, so a race has one result.
  void OnWin(WinType type);
  // Acts only while a race runs, so a race has one result.
  void OnFail(FailType type);
  // Also stops a result screen still waiting to open.
  void OnReset();
  void OnRestartGame() { OnReset(); }
  // Also holds the game clock (time scale 0) while paused and gives back the earlier scale.
  void OnPause(bool pause);
  bool IsPaused() const { return m_paused; }

  GameState GetState() const { return m_state; }
  MapController* GetMapController() const;
  RoleController* GetRoleController() const { return m_roleController.Get(); }
  CameraController* GetCameraController() const { return m_cameraController.Get(); }
  InputController* GetInputController() const { return m_inputController.Get(); }

  void Describe(engine::FieldVisitor& v) override;

 private:
  // Gives the engine's clock back the scale it had before a pause; nothing when not paused.
  void ReleaseClock();
  void OnInit();
  engine::Routine WaitOpenReportViewModule(bool isWin);
  void OnClickGameStartHandler(int type, const std::any& eventObject);
  void OnClickGameRestartHandler(int type, const std::any& eventObject);

  engine::Ref<MapController> m_mapController;
  engine::Ref<CameraController> m_cameraController;
  engine::Ref<MusicController> m_musicController;
  engine::Ref<RoleController> m_roleController;
  engine::Ref<InputController> m_inputController;
  GameState m_state = GameState::Idle;
  engine::RoutineHandle m_resultRoutine;
  bool m_paused = false;
  float m_timeScaleBeforePause = 1.0f;

  inline static engine::Ref<GameController> ms_theController;
};
