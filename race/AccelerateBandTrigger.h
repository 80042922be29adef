#pragma once

#include "race/BaseTrigger.h"
#include "riders/SpeedData.h"

// A speed band: every one of its trigger volumes that a rider enters gives the rider its speed effect.
class AccelerateBandTrigger : public BaseTrigger {
 public:
  void OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) override;
  void Describe(engine::FieldVisitor& v) override;

  SpeedData m_speedData;  // the speed effect given to the rider
};
