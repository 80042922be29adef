#pragma once

#include "race/BaseElement.h"

// The elements of trigger volumes: speed bands, manhole covers, the parcel box, the finish. Every operation does nothing until a concrete element
// overrides it.
class BaseTrigger : public BaseElement {
 public:
  ElementType GetElementType() const override { return ElementType::Trigger; }
  void OnInit() override {}
  void OnUpdate(float, float) override {}
  void OnPause(bool) override {}
  void OnReset() override {}
  void OnCollisionEnterHandler(BaseCharacter&, const engine::ControllerColliderHit&) override {}
  void OnTriggerEnterHandler(BaseCharacter&, engine::Collider&) override {}
};
