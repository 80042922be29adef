#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// The components of one kind that a system visits, kept by the components themselves as they are
// enabled and disabled (as the world's per-phase lists are), so the system walks no objects.
// Each member holds its Slot: leaving is O(1) and the order of joining holds; a leaving member
// leaves a hole, and the holes are squeezed out once they are half the list. Members must not
// join or leave while the list is visited.
template <class T>
class RegistrationList {
 public:
  // A member's place in the list. A copy (a clone of the member) is not listed.
  class Slot {
   public:
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
    bool Listed() const { return m_index >= 0; }

   private:
    friend class RegistrationList;
    int m_index = -1;
  };

  RegistrationList() { m_entries.reserve(64); }
  RegistrationList(const RegistrationList&) = delete;
  RegistrationList& operator=(const RegistrationList&) = delete;

  // Adding a listed member or removing an unlisted one does nothing.
  void Add(T& member, Slot& slot) {
    if (slot.Listed()) return;
    slot.m_index = static_cast<int>(m_entries.size());
    m_entries.push_back(Entry{&member, &slot});
  }
  void Remove(Slot& slot) {
    if (!slot.Listed()) return;
    m_entries[static_cast<std::size_t>(slot.m_index)] = Entry{};
    slot.m_index = -1;
    ++m_holes;
    if (static_cast<std::size_t>(m_holes) * 2 > m_entries.size()) Compact();
  }

  // Visits the members in the order they joined.
  template <class F>
  void ForEach(F&& visit) const {
    for (const Entry& entry : m_entries)
      if (entry.member) visit(*entry.member);
  }
  // The earliest member still listed; nullptr when none.
  T* First() const {
    for (const Entry& entry : m_entries)
      if (entry.member) return entry.member;
    return nullptr;
  }
  std::size_t Count() const { return m_entries.size() - static_cast<std::size_t>(m_holes); }

 private:
  struct Entry {
    T* member = nullptr;
    Slot* slot = nullptr;
  };
  void Compact() {
    std::size_t out = 0;
    for (const Entry& entry : m_entries) {
      if (!entry.member) continue;
      entry.slot->m_index = static_cast<int>(out);
      m_entries[out++] = entry;
    }
    m_entries.resize(out);
    m_holes = 0;
  }

  std::vector<Entry> m_entries;
  int m_holes = 0;
};

}  // namespace engine
