/*
 * Turns a tap on a result screen into a new race; the restart message goes first because the match
 * screen's OnOpen creates the new riders.
 */
#include "screens/ResultRestart.h"

#include "engine/log/Log.h"
#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"
#include "framework/LocalMessageName.h"

void ResultRestart::Run(ViewName resultView) {
  engine::Log::Info("OnClickTapToPlayButton");
  FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_CLICKGAMERESTART_BUTTON);
  FrameworkExpand::OpenView(GameApp::UI(), ViewName::MatchViewModule, {}, UILayers::First);
  FrameworkExpand::CloseView(GameApp::UI(), resultView);
}
