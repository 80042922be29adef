#pragma once

#include <cstdint>

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel3D.h"
#include "riders/BaseMount.h"

// The bike: moves its character-controller body at most once per engine tick, drives the bike's
// animator and its place label, and switches between animated and ragdoll (with a burst of dust).
class BikeMount : public BaseMount {
 public:
  void Move(const glm::vec3& motion) override;
  bool IsGrounded() const override;
  glm::vec3 Velocity() const override;
  void Play(const std::string& name) override;
  void SetTrigger(const std::string& name) override;
  void ResetTrigger(const std::string& name) override;
  bool IsPlayingByName(const std::string& name) const override;
  void SetRanking(int ranking) override;
  void ToRogdll() override;
  void ToDefault() override;
  void SetAnimatorSpeed(float speed) override;

  void ResetAllTriggers();
  // "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", ...
  static std::string Ordinal(int number);

  engine::CharacterController* GetController() const { return m_controller.Get(); }
  engine::Animator* GetAnimator() const { return m_aniamtor.Get(); }
  engine::TextLabel3D* GetRankingLabel() const { return m_ranking.Get(); }

  void Describe(engine::FieldVisitor& v) override;

 private:
  engine::Ref<engine::CharacterController> m_controller;
  engine::Ref<engine::Animator> m_aniamtor;
  engine::Ref<engine::TextLabel3D> m_ranking;
  engine::Ref<engine::ParticleEffect> m_crashParticle;  // bursts as the bike falls apart; optional
  // Engine tick (engine::Time::TickCount) of the last accepted move: each fixed step and each
  // frame's update may move the bike once, so two fixed steps in one frame both move it.
  std::int64_t lastFrameCount = -1;
};
