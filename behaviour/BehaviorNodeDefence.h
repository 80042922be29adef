#pragma once

#include "behaviour/BehaviorKeyNode.h"

// Succeeds while D is held without the left Shift, fails while both are held.
class BehaviorNodeDefence final : public BehaviorKeyNode {
 public:
  BehaviorNodeDefence() : BehaviorKeyNode(engine::KeyCode::D) {}
  std::string ToString() const override { return "BehaviorNodeDefence"; }
};
