/*
 * Hands the label's content and style to a FieldVisitor; each string is a JSON key that existing
 * documents depend on.
 */
#include "engine/ui/Text.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void Text::Describe(FieldVisitor& v) {
  v("text", m_text);
  v("color", m_color);
  v("fontSize", m_fontSize);
  v("alignment", m_alignment);
  v("raycastTarget", m_raycastTarget);
  v("outlineColor", m_outlineColor);
  v("outlineWidth", m_outlineWidth);
  v("shrinkToFit", m_shrinkToFit);
}

}  // namespace engine
