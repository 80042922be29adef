/*
 * Starts an engine load when a task arrives and polls it on each update, passing progress and the
 * result to the task's callbacks. The finished task stays held, so RemoveTask has to come before
 * the next update, or completion would be reported again.
 */
#include "framework/ResourcesAgent.h"

#include <utility>

void ResourcesAgent::AddTask(ResourcesTask task) {
  m_task = std::move(task);
  m_resourceRequest = engine::Resources::Current().LoadLater(*m_task->assetType, m_task->path);
  m_state = State::Begin;
  if (m_task->onBegin) m_task->onBegin(m_task->path);
}

void ResourcesAgent::OnUpdate(float, float) {
  if (!m_task || !m_resourceRequest) return;
  m_state = State::Loading;
  if (m_task->onProgress) m_task->onProgress(m_task->path, m_resourceRequest->Progress());
  if (!m_resourceRequest->IsDone()) return;
  // Stored before the state turns Complete, because ResourcesManager caches the asset from the
  // task.
  m_task->asset = m_resourceRequest->GetAsset();
  // Complete even without a completion callback, or the agent would never be free again.
  m_state = State::Complete;
  if (m_task->onComplete) m_task->onComplete(m_task->path, m_task->asset);
}

void ResourcesAgent::RemoveTask() {
  m_state = State::Wait;
  m_task.reset();
  m_resourceRequest.reset();
}
