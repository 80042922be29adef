/*
 * Starts a scene load or unload in the engine, polls it on each update and reports the end through
 * either the completion or the failure callback. A start that the engine refuses ends inside
 * AddTask, without a begin callback. A finished task stays held, so RemoveTask has to come before
 * the next update, or the outcome would be reported again.
 */
#include "framework/SceneAgent.h"

#include <string>
#include <utility>

#include "engine/log/Log.h"

namespace {

const char* Verb(SceneTask::Style style) { return style == SceneTask::Style::UnLoad ? "unload" : "load"; }

}  // namespace

void SceneAgent::AddTask(SceneTask task) {
  engine::SceneLoader& scenes = engine::SceneLoader::Current();
  m_async = task.style == SceneTask::Style::UnLoad ? scenes.UnloadSceneAsync(task.name)
                                                   : scenes.LoadSceneAsync(task.name, task.loadMode);
  if (!m_async) {
    // The engine refused the name: without an operation the agent would stay busy for good.
    engine::Log::Error(std::string("SceneManager: cannot ") + Verb(task.style) + " scene \"" + task.name +
                       "\", task dropped");
    SceneTask::Failed failed = std::move(task.onFailed);
    const std::string name = task.name;
    // Reset before the callback runs, so the callback finds the agent already waiting and without
    // a task.
    RemoveTask();
    if (failed) failed(name, "the scene \"" + name + "\" cannot be loaded");
    return;
  }
  m_task = std::move(task);
  m_state = State::Begin;
  engine::Log::Info(std::string("SceneManager: ") + Verb(m_task->style) + " of scene \"" + m_task->name + "\" begins");
  if (m_task->onBegin) m_task->onBegin(m_task->name);
}

void SceneAgent::OnUpdate(float, float) {
  if (!m_task || !m_async) return;
  m_state = State::Run;
  if (m_task->onProgress) m_task->onProgress(m_task->name, m_async->Progress());
  if (!m_async->IsDone()) return;
  // Set before success and failure part ways, so a failed operation also leaves the agent ready to
  // be collected.
  m_state = State::Complete;
  if (m_async->Failed()) {
    // The engine has written why; a completion call would report the failure as success.
    engine::Log::Error(std::string("SceneManager: ") + Verb(m_task->style) + " of scene \"" + m_task->name +
                       "\" failed, task dropped");
    if (m_task->onFailed) m_task->onFailed(m_task->name, m_async->Error());
    return;
  }
  engine::Log::Info(std::string("SceneManager: ") + Verb(m_task->style) + " of scene \"" + m_task->name + "\" complete");
  if (m_task->onComplete) m_task->onComplete(m_task->name);
}

void SceneAgent::RemoveTask() {
  m_state = State::Wait;
  m_task.reset();
  m_async.reset();
}
