#pragma once

#include "behaviour/IBehaviorNode.h"

// Succeeds while A is held without the left Shift, fails while both are held.
class BehaviorNodeAttack final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeAttack"; }
  void Initialize() override { m_State = BehaviorNodeState::None; }
  void Reset() override { m_State = BehaviorNodeState::None; }
  bool Update() override;
};
