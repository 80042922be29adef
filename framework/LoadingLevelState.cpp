/*
 * Entering the state queues a load of the race scene, and callbacks do the rest: success plays the
 * curtain's opening motion, whose end activates the level state, while failure is logged, shown
 * and reported to the engine. The callbacks capture this, so the state object has to outlive both
 * the load and the motion.
 */
#include "framework/LoadingLevelState.h"

#include "engine/app/FatalError.h"
#include "engine/log/Log.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "framework/ILoadingView.h"

void LoadingLevelState::OnEnter() {
  // The two empty arguments are the progress and begin callbacks; the last one handles failure.
  if (SceneManager* scenes = GameApp::Scene())
    scenes->LoadAsync(
        kSceneName, engine::LoadSceneMode::Single, [this](const std::string& sceneName) { OnSceneLoadingFinishe(sceneName); },
        {}, {}, [this](const std::string& sceneName, const std::string& error) { OnSceneLoadingFailed(sceneName, error); });
}

void LoadingLevelState::OnExit() { FrameworkExpand::CloseView(GameApp::UI(), ViewName::LoadingViewModule); }

void LoadingLevelState::OnSceneLoadingFinishe(const std::string&) {
  auto* curtain = FrameworkExpand::GetViewModule<ILoadingView>(GameApp::UI(), ViewName::LoadingViewModule);
  if (!curtain) return;
  curtain->Play(LoadingType::Opened, [this] { OnLoadingFinished(); }, true);
}

void LoadingLevelState::OnSceneLoadingFailed(const std::string& sceneName, const std::string& error) {
  const std::string message = "The race scene \"" + sceneName + "\" could not be loaded: " + error;
  engine::Log::Error("LoadingLevelState: " + message);
  // The curtain is optional here: the log line and the engine report go out without it.
  if (auto* curtain = FrameworkExpand::GetViewModule<ILoadingView>(GameApp::UI(), ViewName::LoadingViewModule))
    curtain->ShowError(message);
  engine::FatalError::Report(message);
}

void LoadingLevelState::OnLoadingFinished() {
  FrameworkExpand::ActiveState(GameApp::State(), StateName::LevelState);
  // Closed once more after the state's exit closed it; a second close changes nothing visible.
  FrameworkExpand::CloseView(GameApp::UI(), ViewName::LoadingViewModule);
}
