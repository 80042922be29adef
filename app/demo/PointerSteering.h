#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

#include "engine/physics/CharacterController.h"

// The demonstration scene's walker: while the pointer is held, its character body walks toward
// the point of the ground under the pointer; gravity pulls it down always.
//
// JSON fields: "m_speed" (units per second, default 4), "m_gravity" (units per second squared,
// default 20), "m_stopDistance" (units, default 0.3).
class PointerSteering final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;
  void Awake() override;
  void FixedUpdate() override;

  // Registers this class for JSON documents.
  static void Register();

 private:
  float m_speed = 4.0f;
  float m_gravity = 20.0f;
  float m_stopDistance = 0.3f;
  float m_fallSpeed = 0.0f;
  engine::Ref<engine::CharacterController> m_body;  // on the same object
};
