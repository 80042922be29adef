#pragma once

#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Collider;

// The overlapping (trigger, collider) pairs between physics steps, and the enter and leave reports
// their changes make. Only pairs that involve something that moved are recomputed: the physics
// world hands in fresh overlaps for exactly those colliders and the rest stand as they were.
// A collider that is disabled or destroyed is forgotten without a leave report, as component
// engines do.
class TriggerTracker {
 public:
  struct Pair {
    int triggerId = 0;
    int otherId = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
    bool operator<(const Pair& p) const { return triggerId != p.triggerId ? triggerId < p.triggerId : otherId < p.otherId; }
    bool operator==(const Pair& p) const { return triggerId == p.triggerId && otherId == p.otherId; }
  };

  TriggerTracker();

  // Pairs overlapping after the last update, ordered by (trigger id, other id).
  const std::vector<Pair>& Pairs() const { return m_pairs; }
  bool Contains(int triggerId, int otherId) const;

  // `requeried` (collider ids, sorted) were tested again and `fresh` holds every overlap found for
  // them; pairs involving any of them are replaced, the differences queued as reports. `fresh` is
  // sorted in place.
  void Update(const std::vector<int>& requeried, std::vector<Pair>& fresh);
  void Forget(int colliderId);

  // Sends the queued reports: all leave reports, then all enter reports, each set ordered by
  // (trigger id, other id). A report goes to the trigger's object (OnTriggerExit/Enter(other)),
  // then to the other's object (with the trigger), to each active and enabled component in order.
  void Deliver();
  std::size_t QueuedReports() const { return m_reports.size(); }

 private:
  struct Report {
    Ref<Collider> trigger;
    Ref<Collider> other;
    bool enter = false;
  };

  std::vector<Pair> m_pairs;
  std::vector<Pair> m_kept;
  std::vector<Pair> m_next;
  std::vector<Report> m_reports;
  std::vector<Report> m_delivering;
};

}  // namespace engine
