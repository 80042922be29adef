#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"

namespace engine {

class Component;

struct RoutineEntry {
  std::int64_t id = 0;
  Ref<Component> host;
  std::vector<Routine::Handle> stack;  // the routine and the nested routines it awaits, innermost last
  bool running = false;
  bool stopped = false;
};

// Runs the routines of every host in the routine phase of the frame, in the order they started.
// A routine whose host was destroyed (or whose host's object went inactive) ends silently.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  // Runs the routine at once up to its first wait, as component engines do.
  RoutineHandle Start(Component& host, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component& host);
  void RunFrame();
  std::size_t RunningCount() const;
  void Clear();

 private:
  static bool IsReady(const RoutineWait& wait);
  void Step(RoutineEntry& entry);
  static void DestroyFrames(RoutineEntry& entry);
  void Compact();

  std::vector<std::unique_ptr<RoutineEntry>> m_entries;
  std::int64_t m_nextId = 1;
  int m_depth = 0;
};

}  // namespace engine
