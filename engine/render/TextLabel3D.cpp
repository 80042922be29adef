/*
 * Puts an enabled label on the draw lists, takes it off when disabled through the slot that Add
 * was given, and names its fields for serialization.
 */
#include "engine/render/TextLabel3D.h"

#include "engine/render/DrawLists.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

void TextLabel3D::OnEnable() { DrawLists::Current().Labels().Add(*this, m_drawSlot); }
void TextLabel3D::OnDisable() { DrawLists::Current().Labels().Remove(m_drawSlot); }

void TextLabel3D::Describe(FieldVisitor& v) {
  v("m_text", m_text);
  v("m_color", m_color);
  v("m_size", m_size);
  v("m_shadowColor", m_shadowColor);
  v("m_nearFade", m_nearFade);
}

}  // namespace engine
