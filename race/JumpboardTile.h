#pragma once

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "race/BaseTile.h"

// A jump board: its launch volume makes the rider jump.
class JumpboardTile : public BaseTile {
 public:
  void OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) override;
  void Describe(engine::FieldVisitor& v) override;

  engine::Ref<engine::Collider> m_addSpeedCollider;  // the trigger volume that launches the rider
  float m_addJumpSpeed = 5.0f;                       // jump power given to the rider
};
