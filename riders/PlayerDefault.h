#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "riders/BasePlayerCharacter.h"
#include "riders/ContactTable.h"
#include "riders/RolloverType.h"
#include "riders/SpeedData.h"

namespace engine {
class Rigidbody;
}

// The rider the player steers. Every fixed step it rides its bike forward at a pedal speed that
// rises to the top speed, adds the running speed effect, jumps and falls, and steers sideways
// toward a target that the finger's drag sets; once finished it rolls out to a stop. Once per
// frame while racing it crashes into and attacks the computer riders it is in contact with.
class PlayerDefault : public BasePlayerCharacter {
 public:
  // The main player: the player rider that was set up last; null once it is gone.
  static PlayerDefault* GetMainPlayer() { return ms_MainPlayer.Get(); }

  void Awake() override;
  // The physics step: the finish roll-out, then the running motion.
  void FixedUpdate() override;

  void OnInit() override;
  // Racing from here; the steering target and the drag's start are where the rider stands.
  void OnStartGame() override;
  void OnReset() override;
  void OnPause(bool) override {}
  void OnWin(WinType) override {}
  // A fail reported by the race (a hydrant) ends the run as a finish does: the rider rolls out.
  void OnFail(FailType type) override;
  float GetMaxSpeed() const override { return m_maxSpeed; }
  // Pedal speed plus the running effect's.
  float GetCurrentSpeed() const { return m_CurrentForwardSpeed + m_AdditiveSpeed; }
  bool IsFinished() const { return m_IsFinished; }
  // Taken by the next physics step.
  void Jump(float jumpingPower) override { m_JumpPower = jumpingPower; }
  // The speed cut of a hit rider: pedal and effect speeds drop to 20 %.
  void HackChangeSpeed() override;
  // Refused with an error line when the effect has no direction.
  void RangeSpeed(const SpeedData& data) override;
  // Only while racing: the rider falls once.
  void Rollover(RolloverType rolloverType) override;

  void Attack(const std::vector<BaseNpcCharacter*>&) override {}
  void OnTouchDown(const glm::vec3& point) override;
  void OnTouch(const glm::vec3& point) override;
  void OnTouchMove(const glm::vec3& startPoint, const glm::vec3& currentPoint) override;
  void OnTouchUp(const glm::vec3& point) override;
  // Clears the twelve animation triggers of `baseMount`.
  void ResetAllTriggers(BaseMount& baseMount);

  void OnTriggerExit(engine::Collider& other) override;
  void Describe(engine::FieldVisitor& v) override;

  // What the race shows and tests read of the motion.
  float PedalSpeed() const { return m_CurrentForwardSpeed; }
  float AdditiveSpeed() const { return m_AdditiveSpeed; }
  float VerticalSpeed() const { return m_VerticalSpeed; }
  const glm::vec3& MoveDirection() const { return m_MoveDirection; }
  float TargetPositionX() const { return m_TargetPositionX; }
  const glm::vec3& StartPosition() const { return m_StartPosition; }
  const SpeedData& AdditiveSpeedData() const { return m_AdditiveSpeedData; }
  RolloverType GetRolloverType() const { return m_rolloverType; }
  float FinishedDeceleration() const { return m_FinishedDeceleration; }
  bool IsRagdoll() const { return m_isToRogdll; }
  const ContactTable& TriggeredCharacters() const { return m_TriggeredCharacters; }

  // Designer fields.
  float HorizontalSpeed = 1.0f;        // sideways speed at full pedal speed, units per second
  float m_TimeToMaxSpeed = 1.0f;       // seconds from standstill to top speed
  float m_maxSpeed = 6.0f;             // top pedal speed, units per second
  float m_MaxRollAngleDegrees = 5.0f;  // largest lean while steering
  float AttackFreeze = 0.7f;           // seconds between two side attacks on the same rider
  float AttackDeltaSpeed = 0.5f;       // strength of the side push an attack gives
  float AttackDeltaSpeedDuration = 0.2f;  // its length, seconds
  // Fraction (0 to 1) of a speed effect's length during which its sideways part acts.
  float AttackFromBehindHorizontalDuration = 0.3f;
  std::int32_t FrontDetectedAndAttackAngle = 90;  // sector widths, degrees
  std::int32_t BackDetectedAndAttackAngle = 90;
  std::int32_t LeftAttackAngle = 90;
  std::int32_t RightAttackAngle = 90;
  std::int32_t LeftDetectedAngle = 90;   // only drawn
  std::int32_t RightDetectedAngle = 90;  // only drawn
  float AttackRadius = 1.0f;  // reach of side attacks
  float CrashRadius = 1.0f;   // reach of front and back crashes
  float OutOfControlTime = 1.0f;  // carried; nothing reads it
  float m_Gravity = 9.81f;        // units per second squared

 protected:
  void StateEnter(PlayerState state) override;
  void StateUpdate(PlayerState state) override;
  // The element routing, then the contact begin with another rider.
  void OnTriggerEnterHandler(engine::Collider& other) override;

 private:
  // The bike's ground contact, sampled once per engine tick: each fixed step sees the contact its
  // previous step's move left.
  bool IsGrounded();
  void RollOut(float dt);
  void Run(float dt);
  void StartRollOut();
  void OnRunUpdate();
  void OnRolloverEnter();
  void OnRolloverUpdate();
  void HidePlaceLabel();

  inline static engine::Ref<PlayerDefault> ms_MainPlayer;

  float LeftAttackAngleFactor = 1.0f;
  float RightAttackAngleFactor = 1.0f;
  float m_CurrentForwardSpeed = 0.0f;
  float m_AdditiveSpeed = 0.0f;
  float m_VerticalSpeed = 0.0f;
  glm::vec3 m_MoveDirection{0.0f};
  bool m_IsRuning = false;
  std::int32_t m_GroundLayerMask = 1 << 9;  // the ground layer
  glm::vec3 m_StartPosition{0.0f};
  float m_TargetPositionX = 0.0f;
  bool m_IsTouchDown = false;  // the ride flag; nothing clears it
  bool m_IsGrounded = false;
  RolloverType m_rolloverType = RolloverType::Null;
  SpeedData m_AdditiveSpeedData;
  float m_JumpPower = 0.0f;
  bool m_IsFinished = false;
  float m_FinishedFixedDistance = 5.0f;
  float m_FinishedDeceleration = 0.0f;
  ContactTable m_TriggeredCharacters;
  bool m_isToRogdll = false;
  static constexpr float m_dropGravitySpeed = 10.0f;
  SpeedData m_frontSpeed;   // the crash push, reused
  SpeedData m_attackSpeed;  // the side-attack push, reused
  std::int64_t m_LastFrameCount = -1;  // engine tick of the last ground sample
  // The model's rigid bodies, gathered at set-up for the pushes of a dropped bike.
  std::vector<engine::Ref<engine::Rigidbody>> m_ragdollBodies;
};
