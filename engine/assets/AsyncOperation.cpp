/*
 * Holds callbacks until the operation ends, then runs them in the order added.
 */
#include "engine/assets/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> callback) {
  if (!callback) return;
  if (m_done) callback(*this);
  else m_callbacks.push_back(std::move(callback));
}

void AsyncOperation::Finish(std::string error) {
  m_error = std::move(error);
  m_progress = 1.0f;
  // Set before the callbacks run, so one registered from inside a callback runs at once.
  m_done = true;
  auto callbacks = std::move(m_callbacks);
  m_callbacks.clear();
  for (auto& callback : callbacks) callback(*this);
}

}  // namespace engine
