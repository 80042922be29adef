#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/physics/RaycastHit.h"
#include "riders/BaseNpcCharacter.h"
#include "riders/ContactTable.h"
#include "riders/Direction.h"
#include "riders/RolloverType.h"
#include "riders/SpeedData.h"

// A computer rider. It rides straight down the track at a pedal speed that rises to its top
// speed plus the pacing speed the roster gives it, and moves sideways only while a speed effect
// pushes it. Once per frame while racing it crashes into and attacks the riders it touches.
class NpcDefault : public BaseNpcCharacter {
 public:
  void Awake() override;
  // The physics step while racing.
  void FixedUpdate() override;

  void OnInit() override;
  void OnStartGame() override;
  void OnReset() override {}
  void OnPause(bool) override {}
  void OnWin(WinType) override {}
  void OnFail(FailType) override {}
  void BeAttacked(BasePlayerCharacter&) override {}
  float GetMaxSpeed() const override { return m_maxSpeed; }
  // Pedal speed plus the running effect's; the pacing speed is not part of it.
  float GetCurrentSpeed() const { return m_CurrentForwardSpeed + m_AdditiveSpeed; }
  void Jump(float jumpingPower) override { m_JumpPower = jumpingPower; }
  void HackChangeSpeed() override;
  // Any direction is taken; a zero one stays zero and adds no forward speed.
  void RangeSpeed(const SpeedData& data) override;
  // Only while racing: the rider falls once.
  void Rollover(RolloverType rolloverType) override;

  void OnTriggerExit(engine::Collider& other) override;
  void Describe(engine::FieldVisitor& v) override;

  // What the race shows and tests read of the motion.
  float PedalSpeed() const { return m_CurrentForwardSpeed; }
  float AdditiveSpeed() const { return m_AdditiveSpeed; }
  const glm::vec3& MoveDirection() const { return m_MoveDirection; }
  const SpeedData& AdditiveSpeedData() const { return m_AdditiveSpeedData; }
  RolloverType GetRolloverType() const { return m_rolloverType; }
  const ContactTable& TriggeredCharacters() const { return m_TriggeredCharacters; }

  // Designer fields, as the player's.
  float HorizontalSpeed = 1.0f;
  float m_TimeToMaxSpeed = 1.0f;
  float m_maxSpeed = 6.0f;
  float m_MaxRollAngleDegrees = 5.0f;
  float AttackFreeze = 0.7f;
  float AttackDeltaSpeed = 0.5f;
  float AttackDeltaSpeedDuration = 0.2f;
  float AttackFromBehindHorizontalDuration = 0.3f;
  std::int32_t FrontDetectedAndAttackAngle = 90;
  std::int32_t BackDetectedAndAttackAngle = 90;
  std::int32_t LeftAttackAngle = 90;
  std::int32_t RightAttackAngle = 90;
  float LeftAttackAngleFactor = 1.0f;  // only drawn; stays 1
  float RightAttackAngleFactor = 1.0f;
  std::int32_t LeftDetectedAngle = 90;
  std::int32_t RightDetectedAngle = 90;
  float AttackRadius = 1.0f;
  float CrashRadius = 1.0f;
  float m_Gravity = 9.81f;

 protected:
  void StateEnter(NpcState state) override;
  void StateUpdate(NpcState state) override;
  // The element routing, then the contact begin with another rider.
  void OnTriggerEnterHandler(engine::Collider& other) override;

 private:
  // A short ray straight down, cast afresh on every call.
  bool IsGrounded();
  float GetFixedSpeed() const { return m_fixedSpeedData.m_enable ? m_fixedSpeedData.m_speed : 0.0f; }
  void Run(float dt);
  void OnRunUpdate();
  void OnRolloverUpdate();

  float m_CurrentForwardSpeed = 0.0f;
  float m_AdditiveSpeed = 0.0f;
  float m_VerticalSpeed = 0.0f;
  glm::vec3 m_MoveDirection{0.0f};
  bool m_IsRuning = false;
  std::int32_t m_GroundLayerMask = 1 << 9;  // the ground layer, for the lean's ground probe
  float m_TargetPositionX = 0.0f;  // never written: the lean measures from the track's centre line
  bool m_IsTouchDown = false;      // the ride flag, set by OnInit
  bool m_IsGrounded = false;
  engine::RaycastHit m_groundHit;  // what the ground probe met this step; only for this step's lean
  RolloverType m_rolloverType = RolloverType::Null;
  SpeedData m_AdditiveSpeedData;
  float m_JumpPower = 0.0f;
  ContactTable m_TriggeredCharacters;
  SpeedData m_frontSpeed;   // the crash push, reused
  SpeedData m_attackSpeed;  // the side-attack push, reused
};
