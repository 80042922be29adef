/*
 * Blends two vectors linearly by the eased factor; a factor outside 0 to 1 extrapolates,
 * unclamped.
 */
#include "engine/ui/Vector3Tweener.h"

#include "engine/serialize/FieldVisitor.h"

namespace engine {

void Vector3Tweener::Describe(FieldVisitor& v) {
  v("from", m_from);
  v("to", m_to);
  Tweener::Describe(v);
}

void Vector3Tweener::OnSample(float easedFactor, bool) { Apply(m_from + (m_to - m_from) * easedFactor); }

}  // namespace engine
