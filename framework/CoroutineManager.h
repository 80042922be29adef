#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "framework/CoroutionAgent.h"

// Routine channels by index (CoroutineName), one host each, supplied by the boot scene. An index
// outside the hosts, or an empty slot, does nothing and starts nothing.
class CoroutineManager final : public engine::Component {
 public:
  static constexpr int kDefaultHostSlots = 3;

  CoroutineManager() : m_agents(kDefaultHostSlots) {}

  void Describe(engine::FieldVisitor& v) override;

  // Starts `routine` on the channel's host; the handle stops it again. An empty handle when the
  // channel has no host (the routine is dropped unrun).
  engine::RoutineHandle AddTask(int type, engine::Routine routine);
  void RemoveTask(int type, engine::RoutineHandle routine);
  // Stops every routine of the channel / of every channel, in array order.
  void RemoveAllTask(int type);
  void RemoveAllTask();

  std::vector<engine::Ref<CoroutionAgent>> m_agents;

 private:
  CoroutionAgent* Host(int type) const;
};
