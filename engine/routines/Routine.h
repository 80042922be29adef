#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class RoutineScheduler;
struct RoutineEntry;

// What a suspended routine waits for before it is resumed in the routine phase of a frame.
struct RoutineWait {
  enum class Kind { None, Seconds, Frame, Until };
  Kind kind = Kind::None;
  double untilGameTime = 0.0;     // Seconds: resume once the game clock reaches this
  std::int64_t untilFrame = 0;    // Frame: resume once the rendered-frame counter reaches this
  std::function<bool()> until;    // Until: resume once this returns true
};

// A resumable routine: a C++20 coroutine hosted on a component (Component::StartRoutine).
//   engine::Routine Blink() { while (true) { Toggle(); co_await engine::WaitForSeconds{0.5f}; } }
// `co_await OtherRoutine()` runs another routine to its end as a nested step.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    RoutineEntry* entry = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : m_handle(handle) {}
  Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool IsValid() const { return static_cast<bool>(m_handle); }
  Handle Release() { return std::exchange(m_handle, {}); }

  struct NestedAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && { return NestedAwaiter{Release()}; }

 private:
  Handle m_handle;
};

// Waits for scaled seconds: resumes in the first frame whose game clock is at or past the end.
struct WaitForSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};

// Resumes in the routine phase of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};

// Resumes in the first routine phase at which the predicate holds (checked once per frame).
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate && predicate(); }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};

// Identifies a started routine for StopRoutine; 0 is none.
struct RoutineHandle {
  std::int64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace engine
