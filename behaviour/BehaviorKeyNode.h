#pragma once

#include "behaviour/IBehaviorNode.h"
#include "engine/input/KeyCode.h"

// A node that finishes on its key: succeeds while the key is held without the left Shift, fails
// while both are held.
class BehaviorKeyNode : public IBehaviorNode {
 public:
  bool Update() override;

 protected:
  explicit BehaviorKeyNode(engine::KeyCode key) : m_key(key) {}

 private:
  engine::KeyCode m_key;
};
