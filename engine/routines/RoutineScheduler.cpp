/*
 * Keeps one entry per started routine and drives it as a stack of coroutine frames, of which the
 * innermost runs first. Start and RunFrame both go through Step, which resumes the top frame until
 * it meets a wait that does not hold yet, ends or is stopped. An entry with an empty stack is
 * finished; it stays in the list until Compact drops it at depth zero, so nested calls never shift
 * entries under an outer loop.
 */
#include "engine/routines/RoutineScheduler.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {
namespace {

// Waits are floats and the game clock sums float frame times: 0.3 s in frames of 0.1 s must end
// in the third frame although the rounded sums differ by a few nanoseconds.
constexpr double kWaitSlackSeconds = 1e-5;

}  // namespace

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
  if (!routine.IsValid()) return {};
  auto entry = std::make_unique<RoutineEntry>();
  entry->id = m_nextId++;
  entry->host = Ref<Component>(&host);
  Routine::Handle handle = routine.Release();
  handle.promise().entry = entry.get();
  entry->stack.push_back(handle);
  RoutineEntry& raw = *entry;
  m_entries.push_back(std::move(entry));
  // Copied before Step: a routine that ends at once leaves an empty entry, which Compact below
  // frees.
  const RoutineHandle id{raw.id};
  ++m_depth;
  Step(raw);
  --m_depth;
  if (m_depth == 0) Compact();
  return id;
}

bool RoutineScheduler::IsReady(const RoutineWait& wait) {
  switch (wait.kind) {
    case RoutineWait::Kind::None: return true;
    case RoutineWait::Kind::Seconds: return Time::GameTime() + kWaitSlackSeconds >= wait.untilGameTime;
    case RoutineWait::Kind::Frame: return Time::FrameCount() >= wait.untilFrame;
    case RoutineWait::Kind::Until: return !wait.until || wait.until();
  }
  return true;
}

void RoutineScheduler::Step(RoutineEntry& entry) {
  while (!entry.stack.empty() && !entry.stopped) {
    Routine::Handle top = entry.stack.back();
    if (!IsReady(top.promise().wait)) return;
    // Back to None, so that a parent whose nested routine ends goes on at once instead of testing
    // its old wait again, such as a predicate that has turned false since.
    top.promise().wait = RoutineWait{};
    // A nested await pushes its child during resume: a size going from 1 to 2 means there is a new
    // top to run in this same call.
    const std::size_t depth = entry.stack.size();
    entry.running = true;
    top.resume();
    entry.running = false;
    if (entry.stopped) break;
    if (top.done()) {
      top.destroy();
      entry.stack.pop_back();
      continue;  // the awaiting routine goes on at once
    }
    if (entry.stack.size() > depth) continue;  // a nested routine was pushed: run it now
    return;
  }
  if (entry.stopped) DestroyFrames(entry);
}

void RoutineScheduler::DestroyFrames(RoutineEntry& entry) {
  // Innermost first, so a nested frame goes before the parent that awaits it.
  for (auto it = entry.stack.rbegin(); it != entry.stack.rend(); ++it) it->destroy();
  entry.stack.clear();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& entry : m_entries) {
    if (entry->id != handle.id) continue;
    // A frame that is executing must not be destroyed; the flag lets Step destroy the stack once
    // resume has returned.
    if (entry->running) entry->stopped = true;
    else DestroyFrames(*entry);
    return;
  }
}

void RoutineScheduler::StopAll(const Component& host) {
  for (auto& entry : m_entries) {
    if (entry->host.Get() != &host) continue;
    if (entry->running) entry->stopped = true;
    else DestroyFrames(*entry);
  }
}

void RoutineScheduler::RunFrame() {
  ++m_depth;
  // Routines started during this pass are appended behind count. Start has already run them to
  // their first wait, so they are next looked at in the following pass.
  const std::size_t count = m_entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry& entry = *m_entries[i];
    if (entry.stack.empty()) continue;
    Component* host = entry.host.Get();
    // Like component engines: a routine stops with its host's object going inactive or away.
    if (!host || !host->GetGameObject().ActiveInHierarchy()) {
      DestroyFrames(entry);
      continue;
    }
    Step(entry);
  }
  --m_depth;
  if (m_depth == 0) Compact();
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](auto& e) { return !e->stack.empty(); }));
}

void RoutineScheduler::Compact() {
  std::erase_if(m_entries, [](const std::unique_ptr<RoutineEntry>& e) { return e->stack.empty(); });
}

void RoutineScheduler::Clear() {
  for (auto& entry : m_entries) DestroyFrames(*entry);
  m_entries.clear();
}

}  // namespace engine
