/*
 * Exposes the rider's name and skin index to the field visitor.
 */
#include "riders/CharacterData.h"

#include "engine/serialize/FieldVisitor.h"

void CharacterData::Describe(engine::FieldVisitor& v) {
  v("m_name", m_name);
  v("m_skinIndex", m_skinIndex);
}
