/*
 * Exposes the pacing switch and its speed to the field visitor.
 */
#include "riders/FixedSpeedData.h"

#include "engine/serialize/FieldVisitor.h"

void FixedSpeedData::Describe(engine::FieldVisitor& v) {
  v("m_enable", m_enable);
  v("m_speed", m_speed);
}
