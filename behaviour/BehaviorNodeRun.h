#pragma once

#include "behaviour/IBehaviorNode.h"

// Never finishes; besides the action it calls m_MyActionMKII on every update.
class BehaviorNodeRun final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeRun"; }
  void Initialize() override { m_State = BehaviorNodeState::None; }
  void Reset() override { m_State = BehaviorNodeState::None; }
  bool Update() override;
};
