#include "engine/ui/TweenScale.h"

#include "engine/scene/Transform.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

void TweenScale::Describe(FieldVisitor& v) {
  v("from", m_from);
  v("to", m_to);
  Tweener::Describe(v);
}

void TweenScale::OnSample(float easedFactor, bool) { GetTransform().SetLocalScale(m_from + (m_to - m_from) * easedFactor); }

}  // namespace engine
