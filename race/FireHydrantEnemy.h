#pragma once

#include "race/BaseEnemy.h"

// A fire hydrant: the player rider that touches it loses the race at once; computer riders are
// not affected.
class FireHydrantEnemy : public BaseEnemy {
 public:
  void OnCollisionEnterHandler(BaseCharacter& character, const engine::ControllerColliderHit& hit) override;
};
