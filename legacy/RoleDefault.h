#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/physics/CharacterController.h"
#include "legacy/BaseRole.h"

// The one kind of legacy role: while the screen is held it speeds up by 3 units/s² to
// m_maxSpeed, released it slows down at the same rate; a drag steers it towards toX; its
// animator is told "Up", "Run", "Rest" and "Down" as it speeds up, coasts and stops. A computer
// role (not the protagonist) accelerates on its own. It moves once per OnUpdate, by the frame time.
class RoleDefault : public BaseRole {
 public:
  static constexpr float kAcceleration = 3.0f;  // units/s², up and down

  bool IsGrounded() const override;
  void OnInit() override;
  void OnStateUpdate(State state) override;
  void OnTouchDown(const glm::vec3& point) override;
  void OnTouch(const glm::vec3& point) override;
  void OnTouchMove(const glm::vec3& startPoint, const glm::vec3& currentPoint) override;
  void OnTouchUp(const glm::vec3& point) override;

  float CurrentSpeed() const { return m_currentSpeed; }
  engine::CharacterController* GetBody() const { return m_controller.Get(); }
  engine::Animator* GetAnimator() const { return m_animator.Get(); }

  void Describe(engine::FieldVisitor& v) override;

  // Designer fields (the role's object template).
  engine::Ref<engine::CharacterController> m_controller;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::GameObject> m_model;  // not read
  float m_maxSpeed = 6.0f;                  // top forward speed, units/s
  float m_gravity = 9.81f;                  // downward speed factor, units/s²
  std::int32_t m_groundLayerMask = 512;     // layer 9; not read
  std::int32_t m_overtakeLayerMask = 5120;  // layers 10 and 12; not read
  float m_mapWidth = 10.0f;                 // track width that a drag across the whole screen spans

  // Steering and acceleration, set by the touch operations (and by OnInit).
  glm::vec3 moveDirection{0.0f};  // this step's move direction
  float toX = 0.0f;               // the x the role steers towards
  bool isDown = false;            // accelerating (the screen is held)

 private:
  void IdleStep(float deltaTime);
  void RunStep(float deltaTime);
  // The triggers of a role that coasts or flies, from its body's forward velocity.
  void CoastAnimation();
  bool StateIs(const char* name) const;
  void Trigger(const char* name);

  float m_currentSpeed = 0.0f;
  glm::vec3 m_startPosition{0.0f};  // the role's position when the touch began
};
