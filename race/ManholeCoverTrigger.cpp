#include "race/ManholeCoverTrigger.h"

#include "engine/serialize/FieldVisitor.h"
#include "riders/BaseCharacter.h"

void ManholeCoverTrigger::Describe(engine::FieldVisitor& v) { v("m_speedData", m_speedData); }

void ManholeCoverTrigger::OnTriggerEnterHandler(BaseCharacter& character, engine::Collider&) { character.RangeSpeed(m_speedData); }
