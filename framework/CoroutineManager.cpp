/*
 * Turns a channel number into the host stored at that index and forwards the call to it, so
 * callers never hold a host themselves.
 */
#include "framework/CoroutineManager.h"

#include <utility>

#include "engine/serialize/FieldVisitor.h"

void CoroutineManager::Describe(engine::FieldVisitor& v) { v("m_agents", m_agents); }

CoroutionAgent* CoroutineManager::Host(int type) const {
  // Both ends are checked before the cast, since a negative int would turn into a huge unsigned
  // index. With the default 3 slots, 0 to 2 pass, while CoroutineName::UI, which is 3, gives null.
  if (type < 0 || type >= static_cast<int>(m_agents.size())) return nullptr;
  return m_agents[static_cast<std::size_t>(type)].Get();
}

engine::RoutineHandle CoroutineManager::AddTask(int type, engine::Routine routine) {
  CoroutionAgent* host = Host(type);
  return host ? host->AddTask(std::move(routine)) : engine::RoutineHandle{};
}

void CoroutineManager::RemoveTask(int type, engine::RoutineHandle routine) {
  if (CoroutionAgent* host = Host(type)) host->RemoveTask(routine);
}

void CoroutineManager::RemoveAllTask(int type) {
  if (CoroutionAgent* host = Host(type)) host->RemoveAllTask();
}

void CoroutineManager::RemoveAllTask() {
  for (const auto& agent : m_agents)
    if (agent) agent->RemoveAllTask();
}
