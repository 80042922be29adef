#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A table's rows by key, built once after loading: open addressing with linear probing in one
// flat array, so building costs one allocation instead of a node per row. A key added again
// replaces the row stored under it, which makes the later row of a file win.
template <class Key>
class RowIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // Drops every entry and makes room for `rows` keys without growing.
  void Reset(std::size_t rows) {
    // At most half full, so probe runs stay short and a missing key always meets an empty slot.
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(rows * 2, 2));
    m_slots.assign(capacity, Slot{});
    m_shift = 64 - std::countr_zero(capacity);
    m_size = 0;
    m_limit = capacity / 2;
  }

  void Insert(Key key, std::uint32_t row) {
    if (m_size >= m_limit) Grow();
    Slot& slot = m_slots[Probe(key)];
    if (slot.row == kNone) {
      slot.key = std::move(key);
      ++m_size;
    }
    slot.row = row;
  }

  // Starts loading the slot of `key` into the cache; a big table's slots are far apart, and
  // inserting rows in order would otherwise wait on memory at every row.
  void Prefetch(const Key& key) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[Home(key)], 1);
  }

  // The row stored under `key`, or kNone.
  std::uint32_t Find(const Key& key) const {
    if (m_slots.empty()) return kNone;
    return m_slots[Probe(key)].row;
  }

  std::size_t Size() const { return m_size; }

 private:
  struct Slot {
    Key key{};
    std::uint32_t row = kNone;
  };

  // The slot holding `key`, or the empty slot where it belongs.
  std::size_t Probe(const Key& key) const {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = Home(key);
    while (m_slots[at].row != kNone && !(m_slots[at].key == key)) at = (at + 1) & mask;
    return at;
  }

  // Fibonacci hashing spreads std::hash's identity for integers over the high bits.
  std::size_t Home(const Key& key) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(std::hash<Key>{}(key)) * 0x9E3779B97F4A7C15ull) >>
                                    m_shift);
  }

  void Grow() {
    std::vector<Slot> old = std::move(m_slots);
    Reset(old.size());
    for (Slot& slot : old)
      if (slot.row != kNone) Insert(std::move(slot.key), slot.row);
  }

  std::vector<Slot> m_slots;
  int m_shift = 64;
  std::size_t m_size = 0;
  std::size_t m_limit = 0;
};
