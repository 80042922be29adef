#pragma once

#include "engine/scene/Component.h"

// Builds a keyboard-driven graph into the BehaviorTest on its object when it awakes, before that
// test's first update:
//   Start --race runs--> Idle --I--> Attack --A--> Run
//                                    Attack --Shift+A--> Defence --D or Shift+D--> Idle
// Run never finishes. Start and Idle never fail, so the attack and defence nodes can only be
// reached on the way from Idle to Run.
class BehaviorDemoGraph final : public engine::Component {
 public:
  void Awake() override;
};
