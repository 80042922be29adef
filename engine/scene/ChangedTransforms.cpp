/*
 * Keeps changed transforms in order of change, each knowing its own slot in the list. Add, Remove
 * and Take must keep slot and list in step: a slot of -1 means not listed, and m_listed counts the
 * entries that are not null.
 */
#include "engine/scene/ChangedTransforms.h"

#include <cassert>

#include "engine/scene/Transform.h"

namespace engine {

ChangedTransforms::ChangedTransforms() { m_changed.reserve(256); }

ChangedTransforms::~ChangedTransforms() {
  for (Transform* transform : m_changed) {
    if (!transform) continue;
    transform->m_changedSlot = -1;
    transform->ClearWalked();
  }
}

void ChangedTransforms::Add(Transform& transform) {
  assert(transform.m_changedSlot < 0);
  transform.m_changedSlot = static_cast<int>(m_changed.size());
  m_changed.push_back(&transform);
  ++m_listed;
}

void ChangedTransforms::Remove(Transform& transform) {
  if (transform.m_changedSlot < 0) return;
  // Nulled rather than erased, since erasing would shift the entries behind it and make their
  // stored slots wrong.
  m_changed[static_cast<std::size_t>(transform.m_changedSlot)] = nullptr;
  transform.m_changedSlot = -1;
  --m_listed;
}

void ChangedTransforms::Take(std::vector<Transform*>& out) {
  out.clear();
  for (Transform* transform : m_changed) {
    if (!transform) continue;
    transform->m_changedSlot = -1;
    transform->ClearWalked();  // no longer listed: its next change must list it again
    out.push_back(transform);
  }
  m_changed.clear();
  m_listed = 0;
}

}  // namespace engine
