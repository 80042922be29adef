/*
 * Keeps the contacts in a small vector searched from front to back, matching riders by address. A
 * contact is added by Begin, read and stamped through ValueOf and Set, and removed by End; Set on
 * a rider that has left does nothing, so a late write cannot bring a contact back.
 */
#include "riders/ContactTable.h"

#include <algorithm>

#include "riders/BaseCharacter.h"

void ContactTable::Reserve(std::size_t riders) {
  m_entries.reserve(riders);
  m_snapshot.reserve(riders);
}

ContactTable::Entry* ContactTable::Find(const BaseCharacter& rider) {
  for (Entry& entry : m_entries)
    if (entry.rider.Get() == &rider) return &entry;
  return nullptr;
}

const ContactTable::Entry* ContactTable::Find(const BaseCharacter& rider) const {
  for (const Entry& entry : m_entries)
    if (entry.rider.Get() == &rider) return &entry;
  return nullptr;
}

void ContactTable::Begin(BaseCharacter& rider) {
  // Entries of riders destroyed meanwhile go first, so they never pile up.
  std::erase_if(m_entries, [](const Entry& entry) { return !entry.rider; });
  if (Entry* entry = Find(rider)) {
    // A renewed contact keeps its place in the order but forgets its last hit.
    entry->value = kNoHit;
    return;
  }
  m_entries.push_back(Entry{engine::Ref<BaseCharacter>(&rider), kNoHit});
}

void ContactTable::End(const BaseCharacter& rider) {
  std::erase_if(m_entries, [&](const Entry& entry) { return entry.rider.Get() == &rider; });
}

float ContactTable::ValueOf(const BaseCharacter& rider, float missing) const {
  const Entry* entry = Find(rider);
  return entry ? entry->value : missing;
}

void ContactTable::Set(const BaseCharacter& rider, float value) {
  if (Entry* entry = Find(rider)) entry->value = value;
}

bool ContactTable::Contains(const BaseCharacter& rider) const { return Find(rider) != nullptr; }

const std::vector<ContactTable::Entry>& ContactTable::Snapshot() {
  // Overwrites the previous copy in its own storage, so a reference returned earlier shows the new
  // entries.
  m_snapshot.assign(m_entries.begin(), m_entries.end());
  return m_snapshot;
}
