#pragma once

#include "race/BaseTrigger.h"

// The finish line: the player rider that enters it wins and rolls out; computer riders ride on.
class FinishedTrigger : public BaseTrigger {
 public:
  void OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) override;
};
