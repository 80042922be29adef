/*
 * Runs queued jobs one at a time on one thread, guarding the queue and stop flag with a mutex.
 */
#include "engine/core/BackgroundWorker.h"

namespace engine {

// m_thread is declared last, so the state Run uses is constructed before the thread starts.
BackgroundWorker::BackgroundWorker() : m_thread([this] { Run(); }) {}

BackgroundWorker::~BackgroundWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void BackgroundWorker::Enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void BackgroundWorker::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      if (m_jobs.empty()) return;  // stopping, with nothing left to do
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // Called outside the lock, so a job can enqueue another without deadlock.
    job();
  }
}

}  // namespace engine
