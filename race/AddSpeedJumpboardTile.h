#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "race/BaseTile.h"
#include "riders/SpeedData.h"

// A jump board with a speed strip: one volume launches the rider, another gives it a speed
// effect; a volume that is both does both, the jump first.
class AddSpeedJumpboardTile : public BaseTile {
 public:
  void OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) override;
  void Describe(engine::FieldVisitor& v) override;

  engine::Ref<engine::Collider> m_addSpeedCollider;  // the trigger volume that gives the speed effect
  engine::Ref<engine::Collider> m_jumpCollider;      // the trigger volume that launches the rider
  SpeedData m_speedData;                             // the speed effect given to the rider
  float m_addJumpSpeed = 5.0f;                       // jump power given to the rider
};
