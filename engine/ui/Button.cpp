/*
 * A click reaches the listeners only while the button is interactable, active and enabled.
 */
#include "engine/ui/Button.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void Button::Describe(FieldVisitor& v) { v("interactable", m_interactable); }

void Button::Click() {
  if (!m_interactable || !IsActiveAndEnabled()) return;
  m_onClick.Invoke();
}

}  // namespace engine
