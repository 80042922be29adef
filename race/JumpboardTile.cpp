/*
 * Launches a rider that enters the collider set as the launch volume, then reports the jump board
 * effect; entering any other collider does nothing.
 */
#include "race/JumpboardTile.h"

#include "engine/serialize/FieldVisitor.h"
#include "riders/BaseCharacter.h"
#include "riders/RiderEvents.h"

void JumpboardTile::Describe(engine::FieldVisitor& v) {
  v("m_addSpeedCollider", m_addSpeedCollider);
  v("m_addJumpSpeed", m_addJumpSpeed);
}

void JumpboardTile::OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) {
  if (m_addSpeedCollider != &other) return;
  character.Jump(m_addJumpSpeed);
  RiderEvents::Effect(character, RiderEffect::JumpBoard);
}
