/*
 * Writes each layer pair into both layers' masks, so Collides gives the same answer in either
 * order.
 */
#include "engine/physics/LayerCollisionMatrix.h"

namespace engine {

void LayerCollisionMatrix::SetCollides(int a, int b, bool collide) {
  a = Index(a);
  b = Index(b);
  // An unchanged pair must not bump the version, which would cause a needless refilter.
  if (Collides(a, b) == collide) return;
  if (collide) {
    m_masks[a] |= 1u << b;
    m_masks[b] |= 1u << a;
  } else {
    m_masks[a] &= ~(1u << b);
    m_masks[b] &= ~(1u << a);
  }
  ++m_version;
}

}  // namespace engine
