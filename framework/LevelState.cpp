/*
 * Entering the state opens the login view on the first UI layer with empty opening data.
 */
#include "framework/LevelState.h"

#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"

void LevelState::OnEnter() { FrameworkExpand::OpenView(GameApp::UI(), ViewName::LoginViewModule, {}, UILayers::First); }
