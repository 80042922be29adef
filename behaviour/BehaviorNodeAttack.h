#pragma once

#include "behaviour/BehaviorKeyNode.h"

// Succeeds while A is held without the left Shift, fails while both are held.
class BehaviorNodeAttack final : public BehaviorKeyNode {
 public:
  BehaviorNodeAttack() : BehaviorKeyNode(engine::KeyCode::A) {}
  std::string ToString() const override { return "BehaviorNodeAttack"; }
};
