#pragma once

#include "behaviour/IBehaviorNode.h"

// Succeeds once the race runs; a scene without a race controller has no race running. Never fails.
class BehaviorNodeStart final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeStart"; }
  bool Update() override;
};
