/*
 * Enters the light in the current draw lists while it is enabled, keeping the slot that disabling
 * needs to take it out again.
 */
#include "engine/render/DirectionalLight.h"

#include "engine/render/DrawLists.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

void DirectionalLight::OnEnable() { DrawLists::Current().Lights().Add(*this, m_drawSlot); }
void DirectionalLight::OnDisable() { DrawLists::Current().Lights().Remove(m_drawSlot); }

void DirectionalLight::Describe(FieldVisitor& v) {
  v("m_color", m_color);
  v("m_ambient", m_ambient);
  v("m_fogStart", m_fogStart);
  v("m_fogEnd", m_fogEnd);
}

}  // namespace engine
