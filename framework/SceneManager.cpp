/*
 * Turns each call into a task at the back of the queue, where it waits for an agent; the choice of
 * SceneTask constructor makes it a load or an unload.
 */
#include "framework/SceneManager.h"

#include <utility>

void SceneManager::LoadAsync(std::string name, engine::LoadSceneMode mode, SceneTask::Complete complete,
                             SceneTask::Progress progress, SceneTask::Begin begin, SceneTask::Failed failed) {
  m_tasks.emplace_back(std::move(name), mode, std::move(complete), std::move(progress), std::move(begin));
  // The constructor takes no failure callback, so it is set on the task just queued.
  m_tasks.back().onFailed = std::move(failed);
}

void SceneManager::UnLoadAsync(std::string name, SceneTask::Complete complete, SceneTask::Progress progress,
                               SceneTask::Begin begin) {
  m_tasks.emplace_back(std::move(name), std::move(complete), std::move(progress), std::move(begin));
}
