/*
 * Turns a rider's requests into calls on the engine parts the bike refers to: the body, the
 * animator, the place label and the dust. A request whose part is absent is dropped, or answered
 * with false or zero. ToRogdll and ToDefault are opposites: one hands the model to physics, the
 * other gives it back to the animator and the body.
 */
#include "riders/BikeMount.h"

#include <cstdlib>

#include "engine/animation/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"

void BikeMount::Describe(engine::FieldVisitor& v) {
  BaseMount::Describe(v);
  v("m_controller", m_controller);
  v("m_aniamtor", m_aniamtor);
  v("m_ranking", m_ranking);
  v("m_crashParticle", m_crashParticle);
}

void BikeMount::Move(const glm::vec3& motion) {
  const std::int64_t tick = engine::Time::TickCount();
  // A second move within one tick is dropped, not queued, so a caller must put its whole step into
  // one vector.
  if (lastFrameCount == tick) {
    engine::Log::Warning("lastFrameCount == Time.frameCount(" + std::to_string(tick) + ")");
    return;
  }
  // Recorded before the body is looked up: the tick counts as used even when there is no body to
  // move.
  lastFrameCount = tick;
  if (engine::CharacterController* controller = m_controller.Get()) controller->Move(motion);
}

bool BikeMount::IsGrounded() const {
  const engine::CharacterController* controller = m_controller.Get();
  return controller && controller->IsGrounded();
}

glm::vec3 BikeMount::Velocity() const {
  const engine::CharacterController* controller = m_controller.Get();
  return controller ? controller->GetVelocity() : glm::vec3(0.0f);
}

void BikeMount::Play(const std::string& name) {
  if (engine::Animator* animator = m_aniamtor.Get()) animator->Play(name);
}

void BikeMount::SetTrigger(const std::string& name) {
  // Clears older requests so that this one stands alone; a trigger still pending could otherwise
  // fire after it.
  ResetAllTriggers();
  if (engine::Animator* animator = m_aniamtor.Get()) animator->SetTrigger(name);
}

void BikeMount::ResetTrigger(const std::string& name) {
  if (engine::Animator* animator = m_aniamtor.Get()) animator->ResetTrigger(name);
}

void BikeMount::ResetAllTriggers() {
  // Has to list each AnimState name: a state added there but not here would keep its pending
  // trigger through SetTrigger.
  static const char* const kTriggers[] = {AnimState::Idle,       AnimState::Up,          AnimState::Run,
                                          AnimState::Rest,       AnimState::Down,        AnimState::Speedup,
                                          AnimState::Departures, AnimState::Landing,     AnimState::LeftAttack,
                                          AnimState::RightAttack, AnimState::LeftHit,    AnimState::RightHit};
  for (const char* trigger : kTriggers) ResetTrigger(trigger);
}

bool BikeMount::IsPlayingByName(const std::string& name) const {
  const engine::Animator* animator = m_aniamtor.Get();
  return animator && animator->IsPlaying(name);
}

std::string BikeMount::Ordinal(int number) {
  // The last two digits decide first, since 11 to 13 take "th": 112 gives 12 and "112th", while 22
  // goes on to its last digit 2 and "22nd".
  const int lastTwo = std::abs(number) % 100;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    switch (std::abs(number) % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  return std::to_string(number) + suffix;
}

void BikeMount::SetRanking(int ranking) {
  if (engine::TextLabel3D* label = m_ranking.Get()) label->SetText(Ordinal(ranking));
}

void BikeMount::ToRogdll() {
  // The body goes off first, so it is not in the way of the model's parts when they become dynamic
  // and solid.
  if (engine::CharacterController* controller = m_controller.Get()) controller->SetEnabled(false);
  if (engine::GameObject* model = m_model.Get()) {
    for (engine::Rigidbody* body : model->GetComponentsInChildren<engine::Rigidbody>()) body->SetIsKinematic(false);
    for (engine::Collider* collider : model->GetComponentsInChildren<engine::Collider>()) collider->SetEnabled(true);
  }
  // An animator left on would keep posing the parts that physics now moves.
  if (engine::Animator* animator = m_aniamtor.Get()) animator->SetEnabled(false);
  if (engine::ParticleEffect* dust = m_crashParticle.Get()) dust->Burst();
}

void BikeMount::ToDefault() {
  if (engine::Animator* animator = m_aniamtor.Get()) animator->SetEnabled(true);
  if (engine::GameObject* model = m_model.Get()) {
    for (engine::Rigidbody* body : model->GetComponentsInChildren<engine::Rigidbody>()) body->SetIsKinematic(true);
    for (engine::Collider* collider : model->GetComponentsInChildren<engine::Collider>()) collider->SetEnabled(false);
  }
  // Last, so the body is on even if it were one of the model's colliders.
  if (engine::CharacterController* controller = m_controller.Get()) controller->SetEnabled(true);
}

void BikeMount::SetAnimatorSpeed(float speed) {
  if (engine::Animator* animator = m_aniamtor.Get()) animator->SetSpeed(speed);
}
