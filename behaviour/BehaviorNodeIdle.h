#pragma once

#include "behaviour/IBehaviorNode.h"

// Succeeds in the frame the I key goes down. Never fails.
class BehaviorNodeIdle final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeIdle"; }
  bool Update() override;
};
