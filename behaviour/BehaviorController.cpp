#include "behaviour/BehaviorController.h"

// Finished check, next node, reset of the old node, switch, then the new node's step in the same
// update: a node never sees a frame in a finished state after the controller has moved on.
void BehaviorController::Update() {
  if (!m_CurrentNode) return;
  if (m_CurrentNode->IsFinished()) GoTo(m_CurrentNode->GetNext());
  if (m_CurrentNode) m_CurrentNode->Update();
}

void BehaviorController::GoTo(IBehaviorNode* targetNode) {
  m_CurrentNode->Reset();
  m_CurrentNode = targetNode ? targetNode : m_StartNode;
}
