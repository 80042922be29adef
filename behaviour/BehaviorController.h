#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "behaviour/IBehaviorNode.h"
#include "engine/core/Ref.h"
#include "legacy/BaseRole.h"

// Runs a behaviour graph one step per Update: a finished current node hands over to the node of
// its edge (to the start node when the edge is empty), and the node that is current then runs.
// Nothing builds a graph by itself: the caller adds the nodes, links them with SetNextNode and
// sets the start and the current node. Without a current node Update does nothing.
class BehaviorController {
 public:
  enum class BehaviorState : std::int32_t {
    Idle = 0,
    Run = 1,
    Attack = 2,
    Defence = 3,
  };

  // Does nothing: the graph is the caller's to build.
  void Initialize() {}
  void Update();

  IBehaviorNode* GetCurrentNode() const { return m_CurrentNode; }
  IBehaviorNode* GetStartNode() const { return m_StartNode; }
  void SetStartNode(IBehaviorNode* node) { m_StartNode = node; }
  void SetCurrentNode(IBehaviorNode* node) { m_CurrentNode = node; }

  // A node the controller owns for its whole life, so a graph lives as long as what runs it.
  template <class T, class... Args>
  T* AddNode(Args&&... args) {
    auto node = std::make_unique<T>(std::forward<Args>(args)...);
    T* added = node.get();
    m_nodes.push_back(std::move(node));
    return added;
  }

 private:
  void GoTo(IBehaviorNode* targetNode);

  engine::Ref<BaseRole> m_BaseRole;  // the role it would drive; nothing sets it
  IBehaviorNode* m_StartNode = nullptr;
  IBehaviorNode* m_CurrentNode = nullptr;
  std::vector<std::unique_ptr<IBehaviorNode>> m_nodes;
};
