/*
 * Keeps the list of enabled roots and sorts it lazily. Add and Remove only edit the list;
 * InDrawOrder checks whether the last sort still holds, sorts again if not, and hands out a copy.
 * m_roots and m_sortOrders run parallel, index by index, so an edit to one has to be made to the
 * other.
 */
#include "engine/ui/UiRoots.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiRoot.h"

namespace engine {

UiRoots& UiRoots::Current() { return Engine::Current().GetUiRoots(); }

void UiRoots::Add(UiRoot& root) {
  if (std::find(m_roots.begin(), m_roots.end(), &root) != m_roots.end()) return;
  m_roots.push_back(&root);
  m_sortOrders.push_back(root.SortOrder());
  m_sorted = false;
}

void UiRoots::Remove(UiRoot& root) {
  // Leaving keeps the others in order.
  auto it = std::find(m_roots.begin(), m_roots.end(), &root);
  if (it == m_roots.end()) return;
  // Goes first because the index is computed from `it`, which erasing from m_roots invalidates.
  m_sortOrders.erase(m_sortOrders.begin() + (it - m_roots.begin()));
  m_roots.erase(it);
}

void UiRoots::InDrawOrder(World& world, std::vector<UiRoot*>& out) {
  // Setting a sort order does not notify this list, so the values are compared here, up to the
  // first mismatch.
  for (std::size_t i = 0; i < m_roots.size() && m_sorted; ++i) m_sorted = m_roots[i]->SortOrder() == m_sortOrders[i];
  if (!m_sorted || m_sortedHierarchy != world.HierarchyVersion()) Sort(world);
  out.assign(m_roots.begin(), m_roots.end());
}

void UiRoots::Sort(World& world) {
  m_entries.clear();
  m_paths.clear();
  for (UiRoot* root : m_roots) {
    // Sibling indices from the object up, reversed below to read from the scene down.
    const int begin = static_cast<int>(m_paths.size());
    const GameObject* top = &root->GetGameObject();
    for (const GameObject* object = top; object; object = object->GetParent()) {
      m_paths.push_back(object->GetTransform().GetSiblingIndex());
      top = object;
    }
    // A root that is child 2 of top-level object 0 is gathered as 2, 0 and becomes 0, 2.
    std::reverse(m_paths.begin() + begin, m_paths.end());
    const int rank = top->GetScene() ? world.SceneRank(*top->GetScene()) : 0;
    // Stores an offset, not a pointer, since m_paths may reallocate as later roots append to it.
    m_entries.push_back(Entry{root, root->SortOrder(), rank, begin, static_cast<int>(m_paths.size()) - begin});
  }
  // A parent's path is a prefix of its children's, so it comes first, as in a walk.
  const auto before = [&](const Entry& a, const Entry& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    if (a.sceneRank != b.sceneRank) return a.sceneRank < b.sceneRank;
    return std::lexicographical_compare(m_paths.begin() + a.pathBegin, m_paths.begin() + a.pathBegin + a.pathLength,
                                        m_paths.begin() + b.pathBegin, m_paths.begin() + b.pathBegin + b.pathLength);
  };
  std::sort(m_entries.begin(), m_entries.end(), before);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    m_roots[i] = m_entries[i].root;
    m_sortOrders[i] = m_entries[i].sortOrder;
  }
  m_sorted = true;
  m_sortedHierarchy = world.HierarchyVersion();
}

}  // namespace engine
