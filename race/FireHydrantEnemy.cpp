/*
 * Reports the Hydrant effect for any rider's contact, then fails the race only if the rider is a
 * player, found by dynamic_cast.
 */
#include "race/FireHydrantEnemy.h"

#include "race/GameController.h"
#include "riders/BasePlayerCharacter.h"
#include "riders/RiderEvents.h"

void FireHydrantEnemy::OnCollisionEnterHandler(BaseCharacter& character, const engine::ControllerColliderHit&) {
  RiderEvents::Effect(character, RiderEffect::Hydrant);
  if (!dynamic_cast<BasePlayerCharacter*>(&character)) return;
  if (GameController* controller = GameController::TheController()) controller->OnFail(FailType::Default);
}
