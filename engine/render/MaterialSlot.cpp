/*
 * Passes a slot's material reference and inline colour to the field visitor.
 */
#include "engine/render/MaterialSlot.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void MaterialSlot::Describe(FieldVisitor& v) {
  v("m_material", m_material);
  v("m_color", m_color);
}

}  // namespace engine
