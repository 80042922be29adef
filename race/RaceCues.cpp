/*
 * Dispatches each cue immediately on the application's event object, as CC_RACE_CUE.
 */
#include "race/RaceCues.h"

#include "framework/FrameworkExpand.h"
#include "framework/GameApp.h"

void RaceCues::Send(RaceCue cue) { FrameworkExpand::DispatchNow(GameApp::Event(), LocalMessageName::CC_RACE_CUE, cue); }
