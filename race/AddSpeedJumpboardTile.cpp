/*
 * Tells the board's volumes apart by comparing the entered collider with two serialized
 * references.
 */
#include "race/AddSpeedJumpboardTile.h"

#include "engine/serialize/FieldVisitor.h"
#include "riders/BaseCharacter.h"
#include "riders/RiderEvents.h"

void AddSpeedJumpboardTile::Describe(engine::FieldVisitor& v) {
  v("m_addSpeedCollider", m_addSpeedCollider);
  v("m_jumpCollider", m_jumpCollider);
  v("m_speedData", m_speedData);
  v("m_addJumpSpeed", m_addJumpSpeed);
}

void AddSpeedJumpboardTile::OnTriggerEnterHandler(BaseCharacter& character, engine::Collider& other) {
  // The two checks are independent, not an either-or, so one collider can be set for both roles. A
  // collider matching neither has no effect.
  if (m_jumpCollider == &other) {
    character.Jump(m_addJumpSpeed);
    RiderEvents::Effect(character, RiderEffect::JumpBoard);
  }
  if (m_addSpeedCollider == &other) {
    character.RangeSpeed(m_speedData);
    RiderEvents::Effect(character, RiderEffect::SpeedBand);
  }
}
