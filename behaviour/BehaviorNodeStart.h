#pragma once

#include "behaviour/IBehaviorNode.h"

// Succeeds once the race runs; a scene without a race controller has no race running. Never fails.
class BehaviorNodeStart final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeStart"; }
  void Initialize() override { m_State = BehaviorNodeState::None; }
  void Reset() override { m_State = BehaviorNodeState::None; }
  bool Update() override;
};
