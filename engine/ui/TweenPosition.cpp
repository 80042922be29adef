#include "engine/ui/TweenPosition.h"

#include "engine/scene/Transform.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

void TweenPosition::Describe(FieldVisitor& v) {
  v("from", m_from);
  v("to", m_to);
  Tweener::Describe(v);
}

void TweenPosition::OnSample(float easedFactor, bool) { GetTransform().SetLocalPosition(m_from + (m_to - m_from) * easedFactor); }

}  // namespace engine
