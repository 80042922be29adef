#pragma once

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

// A routine host: the routines of one routine channel run on it, so they can be stopped together.
class CoroutionAgent final : public engine::Component {
 public:
  engine::RoutineHandle AddTask(engine::Routine routine) { return StartRoutine(std::move(routine)); }
  void RemoveTask(engine::RoutineHandle routine) { StopRoutine(routine); }
  void RemoveAllTask() { StopAllRoutines(); }
};
