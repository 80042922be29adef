#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// A load that finishes in a later frame: progress in [0, 1], done flag, error text, and
// callbacks run on the main thread when it ends (at once if it has ended already).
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

 private:
  bool m_done = false;
  float m_progress = 0.0f;
  std::string m_error;
  std::vector<std::function<void(AsyncOperation&)>> m_callbacks;
};

}  // namespace engine
