#pragma once

#include "behaviour/IBehaviorNode.h"

// Succeeds in the frame the I key goes down. Never fails.
class BehaviorNodeIdle final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeIdle"; }
  void Initialize() override { m_State = BehaviorNodeState::None; }
  void Reset() override { m_State = BehaviorNodeState::None; }
  bool Update() override;
};
