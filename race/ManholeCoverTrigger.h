#pragma once

#include "race/BaseTrigger.h"
#include "riders/SpeedData.h"

// A manhole cover: every one of its trigger volumes that a rider enters gives the rider its speed effect.
class ManholeCoverTrigger : public BaseTrigger {
 public:
  void OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) override;
  void Describe(engine::FieldVisitor& v) override;

  SpeedData m_speedData;  // the speed effect given to the rider
};
