#pragma once

#include "behaviour/IBehaviorNode.h"

// Succeeds while D is held without the left Shift, fails while both are held.
class BehaviorNodeDefence final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeDefence"; }
  void Initialize() override { m_State = BehaviorNodeState::None; }
  void Reset() override { m_State = BehaviorNodeState::None; }
  bool Update() override;
};
