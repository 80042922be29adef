/*
 * Asks for the race controller anew on each update, so none is needed beforehand.
 */
#include "behaviour/BehaviorNodeStart.h"

#include "race/GameController.h"

bool BehaviorNodeStart::Update() {
  const GameController* race = GameController::TheController();
  if (race && race->GetState() == GameState::Run) ChangeState(BehaviorNodeState::Succeed);
  return Finish();
}
