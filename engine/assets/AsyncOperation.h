#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/time/Time.h"

namespace engine {

// A load that finishes in a later frame: progress in [0, 1], done flag, error text, and
// callbacks run on the main thread when it ends (at once if it has ended already).
//
// The loaders that make operations poll them by one rule, kept here: an operation is never
// advanced by the poll of the frame it was asked for in, and a background result is taken at a
// poll only when CanHandOver says so.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool IsDone() const { return m_done; }
  float Progress() const { return m_progress; }
  bool Failed() const { return !m_error.empty(); }
  const std::string& Error() const { return m_error; }
  void OnCompleted(std::function<void(AsyncOperation&)> callback);

 protected:
  void SetProgress(float progress) { m_progress = progress; }
  void Finish(std::string error = {});

  // Called when the operation is asked for; `clock` is the engine's.
  void MarkAsked(const Clock& clock) { m_askedInFrame = clock.inFrame ? clock.frameCount : -1; }
  // False at the poll of the frame the operation was asked for in (by a frame service, which
  // runs before the poll): an operation never ends in the frame it began.
  bool MayAdvance(const Clock& clock) const { return m_askedInFrame != clock.frameCount; }
  // Whether a poll may take a background result now: always when the hand-off is deterministic
  // (taking it then waits for the worker, so a seeded run replays whatever the thread timing),
  // otherwise once the worker has finished it.
  template <class T>
  static bool CanHandOver(const std::future<T>& result, bool deterministicHandOff) {
    return deterministicHandOff || result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

 private:
  bool m_done = false;
  float m_progress = 0.0f;
  std::int64_t m_askedInFrame = -1;  // -1: asked for between frames
  std::string m_error;
  std::vector<std::function<void(AsyncOperation&)>> m_callbacks;
};

}  // namespace engine
