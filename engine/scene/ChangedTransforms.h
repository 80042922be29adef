#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Transform;

// The watched transforms whose world pose (or whose object's layer) changed since the watcher
// last took them, each listed once: a system that mirrors poses (physics) syncs only what moved
// instead of testing everything it holds. A transform is watched by one list at a time.
class ChangedTransforms {
 public:
  ChangedTransforms();
  ChangedTransforms(const ChangedTransforms&) = delete;
  ChangedTransforms& operator=(const ChangedTransforms&) = delete;
  ~ChangedTransforms();

  // Moves the changed transforms into `out` (emptied first) in the order they changed; the list
  // starts over, so a transform changed again from here on is listed again. Entries of transforms
  // that were unwatched or destroyed meanwhile are left out.
  void Take(std::vector<Transform*>& out);
  bool Empty() const { return m_listed == 0; }

 private:
  friend class Transform;
  void Add(Transform& transform);
  void Remove(Transform& transform);

  std::vector<Transform*> m_changed;  // null where a listed transform left
  std::size_t m_listed = 0;
};

}  // namespace engine
