#pragma once

#include "race/BaseElement.h"

// The elements of obstacles that end the player's race. Every operation does nothing until a concrete element
// overrides it.
class BaseEnemy : public BaseElement {
 public:
  ElementType GetElementType() const override { return ElementType::Enemy; }
  void OnInit() override {}
  void OnUpdate(float, float) override {}
  void OnPause(bool) override {}
  void OnReset() override {}
  void OnCollisionEnterHandler(BaseCharacter&, const engine::ControllerColliderHit&) override {}
  void OnTriggerEnterHandler(BaseCharacter&, engine::Collider&) override {}
};
