#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

class BaseCharacter;

// The riders in contact with a rider, in the order their contacts began, each with the game-clock
// time of the last crash or attack between the two during this contact (-1: none yet). Storage is
// reserved when the rider is set up, so contacts and the attack pass allocate nothing.
class ContactTable {
 public:
  static constexpr float kNoHit = -1.0f;

  struct Entry {
    engine::Ref<BaseCharacter> rider;
    float value = kNoHit;
  };

  void Reserve(std::size_t riders);
  // Contact begins: the rider's entry becomes -1, inserted at the end or overwritten in place.
  void Begin(BaseCharacter& rider);
  // Contact ends: the rider's entry goes; a rider not in the table changes nothing.
  void End(const BaseCharacter& rider);
  // The rider's value; `missing` when it is not in the table.
  float ValueOf(const BaseCharacter& rider, float missing = kNoHit) const;
  // Writes the rider's value if it is in the table.
  void Set(const BaseCharacter& rider, float value);
  bool Contains(const BaseCharacter& rider) const;
  std::size_t Size() const { return m_entries.size(); }
  const std::vector<Entry>& Entries() const { return m_entries; }

  // A copy of the entries that stays put while the pass walking it rewrites the table.
  const std::vector<Entry>& Snapshot();

 private:
  Entry* Find(const BaseCharacter& rider);
  const Entry* Find(const BaseCharacter& rider) const;

  std::vector<Entry> m_entries;
  std::vector<Entry> m_snapshot;
};
