/*
 * Drives GameApp from the engine's callbacks: start-up in Awake, the first screen and state in
 * Start, then one tick per Update.
 */
#include "framework/GameLauncher.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "framework/FrameworkExpand.h"
#include "framework/LoadingType.h"

void GameLauncher::Describe(engine::FieldVisitor& v) { v("m_gameApp", m_gameApp); }

void GameLauncher::Awake() {
  // Done before the link is checked, so the boot object outlives scene loads even when m_gameApp
  // is missing.
  engine::GameObject::DontDestroyOnLoad(&GetGameObject());
  if (!m_gameApp) {
    engine::Log::Error("GameLauncher: m_gameApp is not set in the boot scene");
    return;
  }
  m_gameApp->StartUp();
}

void GameLauncher::Start() {
  // The curtain starts closed over the screen and stands still until the race scene is there.
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoadingViewModule, LoadingType::Opened,
                            UILayers::Second);
  FrameworkExpand::ActiveState(GameApp::State(), StateName::LoadingLevelState);
}

void GameLauncher::Update() {
  // Without the link Awake has only logged an error, so there is nothing to tick.
  if (m_gameApp) m_gameApp->OnUpdate();
}
