/*
 * Gives the entering rider the band's speed data and then reports the SpeedBand effect, whichever
 * of the band's colliders was entered.
 */
#include "race/AccelerateBandTrigger.h"

#include "engine/serialize/FieldVisitor.h"
#include "riders/BaseCharacter.h"
#include "riders/RiderEvents.h"

void AccelerateBandTrigger::Describe(engine::FieldVisitor& v) { v("m_speedData", m_speedData); }

void AccelerateBandTrigger::OnTriggerEnterHandler(BaseCharacter& character, engine::Collider&) {
  character.RangeSpeed(m_speedData);
  RiderEvents::Effect(character, RiderEffect::SpeedBand);
}
