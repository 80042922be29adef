/*
 * Applies the speed data first, then reports the effect; the entered collider is ignored, so
 * entering two volumes applies it twice.
 */
#include "race/ManholeCoverTrigger.h"

#include "engine/serialize/FieldVisitor.h"
#include "riders/BaseCharacter.h"
#include "riders/RiderEvents.h"

void ManholeCoverTrigger::Describe(engine::FieldVisitor& v) { v("m_speedData", m_speedData); }

void ManholeCoverTrigger::OnTriggerEnterHandler(BaseCharacter& character, engine::Collider&) {
  character.RangeSpeed(m_speedData);
  RiderEvents::Effect(character, RiderEffect::ManholeCover);
}
