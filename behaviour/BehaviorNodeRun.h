#pragma once

#include "behaviour/IBehaviorNode.h"

// Never finishes; besides the action it calls m_MyActionMKII on every update.
class BehaviorNodeRun final : public IBehaviorNode {
 public:
  std::string ToString() const override { return "BehaviorNodeRun"; }
  bool Update() override;
};
