/*
 * Picks out player riders with a dynamic_cast and puts them in the Win state before telling the
 * race controller, which itself ignores finishes outside a running race.
 */
#include "race/FinishedTrigger.h"

#include "engine/log/Log.h"
#include "race/GameController.h"
#include "riders/BasePlayerCharacter.h"

void FinishedTrigger::OnTriggerEnterHandler(BaseCharacter& character, engine::Collider&) {
  engine::Log::Info("FinishedTrigger--OnTriggerEnterHandler->");
  auto* player = dynamic_cast<BasePlayerCharacter*>(&character);
  if (!player) return;
  player->ToState(PlayerState::Win);
  if (GameController* controller = GameController::TheController()) controller->OnWin(WinType::Default);
}
