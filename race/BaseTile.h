#pragma once

#include "race/BaseElement.h"

// The elements of a plain piece of track, or one with a jump board. Every operation does nothing until a concrete element
// overrides it.
class BaseTile : public BaseElement {
 public:
  ElementType GetElementType() const override { return ElementType::Tile; }
  void OnInit() override {}
  void OnUpdate(float, float) override {}
  void OnPause(bool) override {}
  void OnReset() override {}
  void OnCollisionEnterHandler(BaseCharacter&, const engine::ControllerColliderHit&) override {}
  void OnTriggerEnterHandler(BaseCharacter&, engine::Collider&) override {}
};
