/*
 * Keeps the state and edges that the node kinds share: a node's Update sets the state through
 * ChangeState, and the controller must call GetNext before Reset, which clears the state that
 * picks the edge.
 */
#include "behaviour/IBehaviorNode.h"

#include "engine/log/Log.h"

void IBehaviorNode::ChangeState(BehaviorNodeState targetState) {
  if (targetState == m_State) {
    std::string text = "BehaviorNode(" + ToString() + ")从(";
    text += BehaviorNodeStateName(m_State);
    text += ")切换到(";
    text += BehaviorNodeStateName(targetState);
    text += ")，状态切换是否正常？";
    engine::Log::Warning(text);
  }
  m_State = targetState;
}

void IBehaviorNode::SetNextNode(IBehaviorNode* succeedNode, IBehaviorNode* failedNode) {
  m_NextSucceed = succeedNode;
  m_NextFailed = failedNode ? failedNode : succeedNode;
  // Back-links only on nodes that exist: an edge may be left empty on purpose (the controller
  // then falls back to its start node).
  if (m_NextSucceed) m_NextSucceed->m_Previous = this;
  // A node holds one previous link, so the latest call wins: in the demo graph idle ends up with
  // defence, not start.
  if (m_NextFailed) m_NextFailed->m_Previous = this;
}

IBehaviorNode* IBehaviorNode::GetNext() const {
  switch (m_State) {
    case BehaviorNodeState::Succeed: return m_NextSucceed;
    case BehaviorNodeState::Failed: return m_NextFailed;
    default: break;
  }
  std::string text = "BehaviorNode尚未结束，无法判断哪个Node为NextNode.State(";
  text += BehaviorNodeStateName(m_State);
  text += ")";
  engine::Log::Error(text);
  return nullptr;
}

// The action's result is dropped; true means the step ran, not that the node finished.
bool IBehaviorNode::Finish() {
  if (m_MyAction) m_MyAction->DoAction();
  return true;
}
