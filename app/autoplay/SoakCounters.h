#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a long run must keep flat from race to race, sampled when a result screen opens.
struct SoakCounters {
  std::uint64_t residentBytes = 0;   // the process's resident memory
  std::size_t objects = 0;           // scene objects in existence
  std::size_t colliders = 0;         // colliders in the physics world
  // Of those, the ones in the track's random pieces: each race builds a track of its own, so
  // only what lies beyond it is the same from race to race.
  std::size_t trackObjects = 0;
  std::size_t trackColliders = 0;
  std::size_t busSubscriptions = 0;  // handlers on the message bus
  std::size_t routines = 0;          // routines running
  std::size_t openScreens = 0;
  std::size_t screenSubscriptions = 0;  // listeners on the screens' buttons and input fields

  static SoakCounters Sample();
  // "rss 46.3 MiB, 3346 objects (1211 beyond the track), 136 colliders (57 beyond the track),
  // 2 bus subscriptions, 0 routines, 1 open screens, 1 screen subscriptions"
  std::string Line() const;
};
