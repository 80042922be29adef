/*
 * Moves and frees coroutine frames and, for each kind of wait, records in the suspended routine's
 * promise what it waits for. Nothing here resumes a routine: RoutineScheduler reads the recorded
 * wait later and resumes once it holds. Awaiting another routine records no wait but pushes the
 * child on the entry's stack, above its parent.
 */
#include "engine/routines/Routine.h"

#include "engine/log/Log.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/time/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() { Log::Error("A routine ended with an exception"); }

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = std::exchange(other.m_handle, {});
  }
  return *this;
}

Routine::~Routine() {
  if (m_handle) m_handle.destroy();
}

void Routine::NestedAwaiter::await_suspend(Handle parent) {
  RoutineEntry* entry = parent.promise().entry;
  // The child inherits the entry, so a routine it awaits in turn lands on the same stack.
  child.promise().entry = entry;
  if (entry) entry->stack.push_back(child);
  else child.destroy();  // not hosted: nothing would ever run it
}

void WaitForSeconds::await_suspend(Routine::Handle handle) const {
  auto& wait = handle.promise().wait;
  wait.kind = RoutineWait::Kind::Seconds;
  wait.untilGameTime = Time::GameTime() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Routine::Handle handle) const {
  auto& wait = handle.promise().wait;
  wait.kind = RoutineWait::Kind::Frame;
  // Between frames the coming frame is the next one; inside a frame it is the one after.
  wait.untilFrame = Time::FrameCount() + (Time::InFrame() ? 1 : 0);
}

void WaitUntil::await_suspend(Routine::Handle handle) const {
  auto& wait = handle.promise().wait;
  wait.kind = RoutineWait::Kind::Until;
  wait.until = predicate;
}

}  // namespace engine
