/*
 * Keeps the race's state and passes each phase on to the map, camera, music, role and input
 * controllers. Start sets them up and subscribes to the start and restart events. A race goes from
 * Idle to Run, then through OnWin or OnFail to its result, and OnReset brings it back to Idle. A
 * result starts a delayed routine that opens the matching view, and m_resultRoutine lets OnReset
 * cancel it. Pausing holds the engine's time scale, with m_paused telling whether there is a saved
 * scale to give back.
 */
#include "race/GameController.h"

#include <utility>

#include "analytics/BRDAnalyticsManager.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"

namespace {

// The scene names every sub-controller; one it leaves out is skipped rather than reached.
template <class T, class Call>
void With(const engine::Ref<T>& controller, Call&& call) {
  // The cast sends calls through the shared interface, so T has to derive from IController.
  if (T* target = controller.Get()) call(static_cast<IController&>(*target));
}

}  // namespace

void GameController::Describe(engine::FieldVisitor& v) {
  v("m_mapController", m_mapController);
  v("m_cameraController", m_cameraController);
  v("m_musicController", m_musicController);
  v("m_roleController", m_roleController);
  v("m_inputController", m_inputController);
}

MapController* GameController::GetMapController() const { return m_mapController.Get(); }

void GameController::Start() {
  // Comes before the subscriptions, so a start event finds the sub-controllers already set up.
  OnInit();
  EventSystemManager* events = GameApp::Event();
  FrameworkExpand::RegisterEvent(events, LocalMessageName::CC_CLICKGAMESTART_BUTTON,
                                 HandleEvent::Bind<&GameController::OnClickGameStartHandler>(this));
  FrameworkExpand::RegisterEvent(events, LocalMessageName::CC_CLICKGAMERESTART_BUTTON,
                                 HandleEvent::Bind<&GameController::OnClickGameRestartHandler>(this));
}

void GameController::OnDestroy() {
  // The clock is the engine's: a race scene unloaded while paused must not leave it held.
  ReleaseClock();
  EventSystemManager* events = GameApp::Event();
  // Names the same method and object as the registration in Start; the two lists have to be kept
  // in step.
  FrameworkExpand::UnRegisterEvent(events, LocalMessageName::CC_CLICKGAMESTART_BUTTON,
                                   HandleEvent::Bind<&GameController::OnClickGameStartHandler>(this));
  FrameworkExpand::UnRegisterEvent(events, LocalMessageName::CC_CLICKGAMERESTART_BUTTON,
                                   HandleEvent::Bind<&GameController::OnClickGameRestartHandler>(this));
}

void GameController::Update() {
  // Acts only on the frame in which focus changes, so it does not override a pause set by other
  // code on later frames.
  if (engine::Input::FocusChangedThisFrame()) OnPause(!engine::Input::HasFocus());
  const float deltaTime = engine::Time::DeltaTime();
  const float unscaledDeltaTime = engine::Time::UnscaledDeltaTime();
  // The roles, music and camera wait for LateUpdate, so the riders act on touch input read in this
  // frame.
  With(m_mapController, [&](IController& c) { c.OnUpdate(deltaTime, unscaledDeltaTime); });
  With(m_inputController, [&](IController& c) { c.OnUpdate(deltaTime, unscaledDeltaTime); });
}

void GameController::LateUpdate() {
  const float deltaTime = engine::Time::DeltaTime();
  const float unscaledDeltaTime = engine::Time::UnscaledDeltaTime();
  // Roles come before the camera, so a camera that follows in this phase sees where the riders are
  // now.
  With(m_roleController, [&](IController& c) { c.OnUpdate(deltaTime, unscaledDeltaTime); });
  With(m_musicController, [&](IController& c) { c.OnUpdate(deltaTime, unscaledDeltaTime); });
  With(m_cameraController, [&](IController& c) { c.OnUpdate(deltaTime, unscaledDeltaTime); });
}

void GameController::OnInit() {
  // Set before the sub-controllers are initialised, so TheController() already returns this object
  // to them.
  ms_theController = this;
  engine::Log::Info("gameController.OnInit");
  engine::Log::Info("gameController.state = GameState.Idle");
  m_state = GameState::Idle;
  With(m_musicController, [](IController& c) { c.OnInit(); });
  With(m_mapController, [](IController& c) { c.OnInit(); });
  // The browse rider before the camera that follows it; the roster's own OnInit is not called.
  if (RoleController* roster = m_roleController.Get()) roster->CreateBrowsePlayer();
  With(m_cameraController, [](IController& c) { c.OnInit(); });
  With(m_inputController, [](IController& c) { c.OnInit(); });
}

void GameController::OnStartGame() {
  BRDAnalyticsManager::trackEvent("af_level", {{"number", "1"}});
  engine::Log::Info("gameController.state = GameState.Run");
  // Run is the only state in which OnWin and OnFail act, so it is set before the sub-controllers
  // start and can report a result.
  m_state = GameState::Run;
  With(m_roleController, [](IController& c) { c.OnStartGame(); });
  With(m_inputController, [](IController& c) { c.OnStartGame(); });
  With(m_musicController, [](IController& c) { c.OnStartGame(); });
  With(m_mapController, [](IController& c) { c.OnStartGame(); });
  With(m_cameraController, [](IController& c) { c.OnStartGame(); });
}

void GameController::OnWin(WinType type) {
  // The finish is reported on every entry; a race that already ended (or never started) keeps
  // its result.
  if (m_state != GameState::Run) return;
  engine::Log::Info("gameController.state = GameState.Win");
  // Leaving Run before passing the win on means a second win, or a fail, reported during these
  // calls is dropped by the check above.
  m_state = GameState::Win;
  With(m_roleController, [&](IController& c) { c.OnWin(type); });
  With(m_inputController, [&](IController& c) { c.OnWin(type); });
  With(m_musicController, [&](IController& c) { c.OnWin(type); });
  With(m_mapController, [&](IController& c) { c.OnWin(type); });
  With(m_cameraController, [&](IController& c) { c.OnWin(type); });
  // The handle is kept so that OnReset can stop the wait before the view opens.
  m_resultRoutine = StartRoutine(WaitOpenReportViewModule(true));
}

void GameController::OnFail(FailType type) {
  // The hydrant reports every contact; only the first one of a running race counts.
  if (m_state != GameState::Run) return;
  engine::Log::Info("gameController.state = GameState.Fail");
  // Win and Fail both leave Run, so whichever is reported first decides the race.
  m_state = GameState::Fail;
  With(m_roleController, [&](IController& c) { c.OnFail(type); });
  With(m_inputController, [&](IController& c) { c.OnFail(type); });
  With(m_musicController, [&](IController& c) { c.OnFail(type); });
  With(m_mapController, [&](IController& c) { c.OnFail(type); });
  With(m_cameraController, [&](IController& c) { c.OnFail(type); });
  m_resultRoutine = StartRoutine(WaitOpenReportViewModule(false));
}

void GameController::ReleaseClock() {
  // Reads and clears the flag in one step, so the saved scale is given back once per pause however
  // often this is called. A race running at 0.5 goes to 0 on pause and back to 0.5 here; without a
  // pause the clock is not touched.
  if (std::exchange(m_paused, false)) engine::Time::SetTimeScale(m_timeScaleBeforePause);
}

void GameController::OnPause(bool pause) {
  // A second pause must not take the held clock's 0 for the scale to give back.
  if (pause && !m_paused) {
    m_timeScaleBeforePause = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);
  } else if (!pause) {
    ReleaseClock();
  }
  // The sub-controllers below are told even when the pause state has not changed, so they have to
  // accept repeated calls.
  m_paused = pause;
  With(m_roleController, [&](IController& c) { c.OnPause(pause); });
  With(m_inputController, [&](IController& c) { c.OnPause(pause); });
  With(m_musicController, [&](IController& c) { c.OnPause(pause); });
  With(m_mapController, [&](IController& c) { c.OnPause(pause); });
  With(m_cameraController, [&](IController& c) { c.OnPause(pause); });
}

void GameController::OnReset() {
  engine::Log::Info("gameController.OnReset");
  engine::Log::Info("gameController.state = GameState.Idle");
  m_state = GameState::Idle;
  // The next race starts with the clock running, paused or not before.
  ReleaseClock();
  // A result screen of the race being reset must not open over the next one.
  if (m_resultRoutine) StopRoutine(std::exchange(m_resultRoutine, {}));
  // The roles are reset before the camera, whose own reset places the rig at the target's position
  // of that moment.
  With(m_musicController, [](IController& c) { c.OnReset(); });
  With(m_mapController, [](IController& c) { c.OnReset(); });
  With(m_roleController, [](IController& c) { c.OnReset(); });
  With(m_cameraController, [](IController& c) { c.OnReset(); });
  With(m_inputController, [](IController& c) { c.OnReset(); });
}

engine::Routine GameController::WaitOpenReportViewModule(bool isWin) {
  // Scaled game time: a paused or slowed race waits longer.
  co_await engine::WaitForSeconds{isWin ? 2.0f : 1.0f};
  // The wait is over, so the handle is dropped; a later OnReset then has no finished routine to
  // stop.
  m_resultRoutine = {};
  ViewModuleManager* views = GameApp::UI();
  // The level view is closed before the result view opens in its place.
  FrameworkExpand::CloseView(views, ViewName::LevelViewModule);
  FrameworkExpand::OpenView(views, isWin ? ViewName::WinViewModule : ViewName::FailViewModule, {}, UILayers::First);
}

// Both handlers ignore the event's arguments.
void GameController::OnClickGameStartHandler(int, const std::any&) { OnStartGame(); }

// Only returns the race to Idle; it runs again once OnStartGame is called.
void GameController::OnClickGameRestartHandler(int, const std::any&) { OnReset(); }
