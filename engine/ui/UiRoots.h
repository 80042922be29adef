#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class UiRoot;
class World;

// The active and enabled layer roots in drawing order (ascending sort order; equal orders in
// scene order, then hierarchy order), listed by the roots themselves as they are enabled and
// disabled, so that drawing and hit testing walk no objects. The order is sorted again only when
// a root joins, changes its sort order (however it was set), or live objects change places in the
// hierarchy. One per engine.
class UiRoots {
 public:
  static UiRoots& Current();

  void Add(UiRoot& root);
  void Remove(UiRoot& root);

  // The roots in drawing order, copied into `out` (callers visit the copy, so a root that leaves
  // meanwhile changes nothing under them).
  void InDrawOrder(World& world, std::vector<UiRoot*>& out);

 private:
  struct Entry {
    UiRoot* root;
    int sortOrder;
    int sceneRank;
    int pathBegin;  // the root's sibling indices from the scene down, in m_paths
    int pathLength;
  };
  void Sort(World& world);

  std::vector<UiRoot*> m_roots;  // in drawing order once sorted
  std::vector<int> m_sortOrders;  // each root's sort order when last sorted
  bool m_sorted = true;
  std::uint64_t m_sortedHierarchy = 0;
  std::vector<Entry> m_entries;  // reused by Sort
  std::vector<int> m_paths;
};

}  // namespace engine
