#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "race/FailType.h"
#include "race/WinType.h"
#include "riders/BaseMount.h"
#include "riders/CharacterData.h"
#include "riders/FixedSpeedData.h"
#include "riders/RolloverType.h"
#include "riders/SpeedData.h"

namespace engine {
class Collider;
struct ControllerColliderHit;
}  // namespace engine

// Every rider of a race, the player's and the computer's. It sits on the object of its mount's
// character body, so the engine's contact and trigger reports of that body reach it; it hands them
// to the track element that owns the collider.
class BaseCharacter : public engine::Component {
 public:
  BaseCharacter();

  virtual void OnInit() = 0;
  virtual void OnStartGame() = 0;
  virtual void OnUpdate(float deltaTime, float unscaledDeltaTime) = 0;
  virtual void OnReset() = 0;
  virtual void OnPause(bool pause) = 0;
  virtual void OnWin(WinType type) = 0;
  virtual void OnFail(FailType type) = 0;
  virtual int GetRanking() const = 0;
  virtual void SetRanking(int ranking) = 0;
  // The nominal velocity: forward times the current total speed.
  virtual glm::vec3 Velocity() const = 0;
  virtual float GetMaxSpeed() const = 0;
  virtual void Jump(float jumpingPower) = 0;
  // The speed cut of a rider that is hit.
  virtual void HackChangeSpeed() = 0;
  virtual void Rollover(RolloverType rolloverType) = 0;
  // Starts a copy of `data` as the one running speed effect, replacing any running one. Taken by
  // reference so that the receiver copies into its own record, which reuses its storage.
  virtual void RangeSpeed(const SpeedData& data) = 0;

  // The rider's z minus the track's start z; negative before the start line.
  float GetStartDistance() const;
  // What is left of the track, never below 0.
  float GetFinishedDistance() const;
  // 0 at the start line to 1 at the end; on a track without length, 1 once past the start.
  float GetRacingProgress() const;
  // Sets the mount's trigger `animationName`, unless an attack animation is playing (false then).
  bool TryPlayAnimation(const std::string& animationName);
  // `speedData` is not used: the hit's push is the attacker's business.
  void SetAttacked(const std::string& attackedAnimation, const SpeedData& speedData);

  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override { OnCollisionEnterHit(hit); }
  void OnTriggerEnter(engine::Collider& other) override { OnTriggerEnterHandler(other); }

  void Describe(engine::FieldVisitor& v) override;

  CharacterData m_data;  // written by the roster
  // Constant 1 from time -1 to 1; carried for the designers, no rider reads it.
  engine::AnimationCurve m_SpeedCurve;
  engine::Ref<BaseMount> m_mount;    // written by the roster once the rider object exists
  FixedSpeedData m_fixedSpeedData;  // the computer pacing's extra speed

 protected:
  // The contact of the body's move goes to the element that owns the collider touched, if any.
  virtual void OnCollisionEnterHit(const engine::ControllerColliderHit& hit);
  // The trigger volume entered goes to the element that owns it, if any.
  virtual void OnTriggerEnterHandler(engine::Collider& other);
  // The enabled rider on the collider's object or its nearest ancestor that has one; nullptr when
  // none. Every collider of a rider's object and its descendants belongs to that rider.
  static BaseCharacter* CharacterOfCollider(const engine::Collider& collider);
};
