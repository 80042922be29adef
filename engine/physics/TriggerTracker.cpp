#include "engine/physics/TriggerTracker.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Calls the hook on every active and enabled component of `receiver`'s object that overrides it,
// while both colliders live; a handler may destroy either, or add and remove components.
void Send(const Ref<Collider>& receiver, const Ref<Collider>& other, bool enter) {
  Collider* self = receiver.Get();
  if (!self) return;
  GameObject& object = self->GetGameObject();
  const std::uint8_t report = enter ? kReportTriggerEnter : kReportTriggerExit;
  if (!(object.ReportListeners() & report)) return;
  const auto& components = object.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    Collider* argument = other.Get();
    if (!argument || !receiver.Get()) return;
    Component* component = components[i].get();
    if (!component->ListensTo(report) || !component->IsActiveAndEnabled()) continue;
    if (enter) component->OnTriggerEnter(*argument);
    else component->OnTriggerExit(*argument);
  }
}

}  // namespace

TriggerTracker::TriggerTracker() {
  m_pairs.reserve(256);
  m_kept.reserve(256);
  m_next.reserve(256);
  m_reports.reserve(64);
  m_delivering.reserve(64);
}

bool TriggerTracker::Contains(int triggerId, int otherId) const {
  const Pair key{triggerId, otherId, nullptr, nullptr};
  return std::binary_search(m_pairs.begin(), m_pairs.end(), key);
}

void TriggerTracker::Update(const std::vector<int>& requeried, std::vector<Pair>& fresh) {
  std::sort(fresh.begin(), fresh.end());
  fresh.erase(std::unique(fresh.begin(), fresh.end()), fresh.end());

  m_kept.clear();
  for (const Pair& pair : m_pairs) {
    const bool stale = std::binary_search(requeried.begin(), requeried.end(), pair.triggerId) ||
                       std::binary_search(requeried.begin(), requeried.end(), pair.otherId);
    if (!stale) m_kept.push_back(pair);
  }
  // Kept pairs involve nothing requeried and fresh ones always do, so the two never overlap.
  m_next.resize(m_kept.size() + fresh.size());
  std::merge(m_kept.begin(), m_kept.end(), fresh.begin(), fresh.end(), m_next.begin());

  // Leaves first, then enters, each in pair order.
  std::size_t firstEnter = m_reports.size();
  auto oldIt = m_pairs.begin();
  auto newIt = m_next.begin();
  while (oldIt != m_pairs.end() || newIt != m_next.end()) {
    if (newIt == m_next.end() || (oldIt != m_pairs.end() && *oldIt < *newIt)) {
      m_reports.insert(m_reports.begin() + static_cast<std::ptrdiff_t>(firstEnter++),
                       Report{Ref<Collider>(oldIt->trigger), Ref<Collider>(oldIt->other), false});
      ++oldIt;
    } else if (oldIt == m_pairs.end() || *newIt < *oldIt) {
      m_reports.push_back(Report{Ref<Collider>(newIt->trigger), Ref<Collider>(newIt->other), true});
      ++newIt;
    } else {
      ++oldIt;
      ++newIt;
    }
  }
  m_pairs.swap(m_next);
}

void TriggerTracker::Forget(int colliderId) {
  m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(),
                               [&](const Pair& p) { return p.triggerId == colliderId || p.otherId == colliderId; }),
                m_pairs.end());
}

void TriggerTracker::Deliver() {
  m_delivering.clear();
  m_delivering.swap(m_reports);  // a handler's moves report at the next step
  for (const Report& report : m_delivering) {
    Send(report.trigger, report.other, report.enter);
    Send(report.other, report.trigger, report.enter);
  }
  m_delivering.clear();
}

}  // namespace engine
