#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/serialize/FieldVisitor.h"

// The loaders' pool: tasks wait in a queue and go, in order, to free agents; an agent works on
// one task until it is Complete, is then freed and takes the next. `Agent` has the states Wait,
// Complete and the busy ones between them, and the operations of IAgent<Task>.
template <class Agent, class Task>
class AgentPool : public engine::Component {
 public:
  static constexpr int kDefaultAgentCount = 3;

  AgentPool() : m_agents(kDefaultAgentCount) {}

  // "m_agentCount": the size of the agent pool (tasks worked on at the same time).
  void Describe(engine::FieldVisitor& v) override {
    auto count = static_cast<std::int32_t>(m_agents.size());
    v("m_agentCount", count);
    m_agents.resize(static_cast<std::size_t>(std::max<std::int32_t>(0, count)));
  }

  // Advances the busy agents, frees the finished ones and hands queued tasks to free agents.
  void OnUpdate(float deltaTime, float unscaledDeltaTime) {
    for (auto& agent : m_agents) {
      if (agent.m_state != Agent::State::Wait && agent.m_state != Agent::State::Complete)
        agent.OnUpdate(deltaTime, unscaledDeltaTime);
      if (agent.m_state == Agent::State::Complete) {
        if (const Task* task = agent.CurrentTask()) OnTaskComplete(*task);
        agent.RemoveTask();
      }
    }
    if (m_tasks.empty() || m_agents.empty()) return;
    for (auto& agent : m_agents) {
      if (agent.m_state != Agent::State::Wait) continue;
      std::optional<Task> task = GetNextTask();
      if (!task) break;
      agent.AddTask(std::move(*task));
    }
  }

  std::vector<Agent> m_agents;

 protected:
  // An agent's finished task, just before the agent is freed.
  virtual void OnTaskComplete(const Task&) {}
  // Whether a task being handed out needs no agent; if so it has been finished here.
  virtual bool FinishWithoutAgent(Task&) { return false; }

  std::deque<Task> m_tasks;

 private:
  std::optional<Task> GetNextTask() {
    while (!m_tasks.empty()) {
      Task task = std::move(m_tasks.front());
      m_tasks.pop_front();
      if (!FinishWithoutAgent(task)) return task;
    }
    return std::nullopt;
  }
};
