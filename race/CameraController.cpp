/*
 * Positions the camera's parent transform from the target, either holding it still, blending it or
 * locking it on. Race callbacks flip m_IsRunning; Follow compares it with m_LastRunningState, the
 * value of its previous run, to notice a change and begin an easing. It then subtracts a pull-back
 * along the view direction and turns the rig to the look-at object. LateFixedUpdate drives Follow,
 * with OnUpdate standing in until the first fixed step, and m_isListen switches it off after a
 * fail.
 */
#include "race/CameraController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialize/FieldVisitor.h"
#include "engine/time/Time.h"
#include "race/GameController.h"
#include "race/RoleController.h"
#include "riders/PlayerDefault.h"

CameraController::CameraController() : CameraOffsetCurve(engine::AnimationCurve::Constant(0.0f, 1.0f, 0.0f)) {}

void CameraController::Describe(engine::FieldVisitor& v) {
  v("m_camera", m_camera);
  v("CameraAnimator", CameraAnimator);
  v("CameraOffsetCurve", CameraOffsetCurve);
  v("m_windParticle", m_windParticle);
  v("pathWidth", pathWidth);
  v("offsetPathWidthRatio", offsetPathWidthRatio);
  v("cameraLookatOffset", cameraLookatOffset);
}

engine::Transform* CameraController::Rig() const {
  engine::Camera* camera = m_camera.Get();
  // A camera without a parent gives null as well, and the callers then leave the placement alone.
  return camera ? camera->GetTransform().GetParent() : nullptr;
}

glm::vec3 CameraController::FollowPoint(const glm::vec3& t) const {
  // Squeezes the target's x toward the middle of the path so the rig keeps off the edges. With
  // width 7.75 and ratio 0.1, x 0 becomes 0.775, 7.75 becomes 6.975 and the middle, 3.875, stays
  // put.
  return {offsetPathWidthRatio * pathWidth + t.x * (1.0f - 2.0f * offsetPathWidthRatio), t.y, t.z};
}

void CameraController::ResetCameraAnimator() {
  engine::Animator* animator = CameraAnimator.Get();
  if (!animator) return;
  // Clears all four flags so that the one a caller sets next is the only one on.
  animator->SetBool(CAP_START, false);
  animator->SetBool(CAP_PAUSE, false);
  animator->SetBool(CAP_WIN, false);
  animator->SetBool(CAP_FAILED, false);
}

void CameraController::SetWind(bool enable) {
  // m_currentWindEnable begins as true, so the first SetWind(false) gets past this check and
  // really stops the particles.
  if (enable == m_currentWindEnable) return;
  if (engine::ParticleEffect* wind = m_windParticle.Get()) {
    if (enable)
      wind->Play();
    else
      wind->Stop();
  }
  m_currentWindEnable = enable;
}

void CameraController::ChangeRunningState(bool isRunning) {
  // A repeated request must not restart the timer of an easing under way. On a real change the
  // rig's present position is kept as the starting point of the ease-in.
  if (isRunning == m_IsRunning) return;
  m_IsRunning = isRunning;
  m_ProgressiveDuration = 0.0f;
  if (engine::Transform* rig = Rig()) m_StartPosition = rig->Position();
  engine::Log::Info("Camera state has been changed.");
}

void CameraController::LookAtTarget() {
  engine::Transform* rig = Rig();
  engine::GameObject* lookAt = m_LookAt.Get();
  if (!rig || !lookAt) return;
  rig->LookAt(lookAt->GetTransform().Position() + cameraLookatOffset, glm::vec3(0.0f, 1.0f, 0.0f));
}

void CameraController::PlaceOnTarget() {
  engine::Transform* rig = Rig();
  if (rig && m_Target) rig->SetPosition(m_Target->GetTransform().Position());
  LookAtTarget();
}

void CameraController::OnInit() {
  ResetCameraAnimator();
  PlaceOnTarget();
  ChangeRunningState(false);
  SetWind(false);
  m_isListen = true;
}

void CameraController::OnStartGame() {
  ResetCameraAnimator();
  if (engine::Animator* animator = CameraAnimator.Get()) animator->SetBool(CAP_START, true);
  SetWind(false);
  ChangeRunningState(true);
  m_isListen = true;
}

void CameraController::OnWin(WinType) {
  ResetCameraAnimator();
  if (engine::Animator* animator = CameraAnimator.Get()) animator->SetBool(CAP_WIN, true);
  ChangeRunningState(false);
}

void CameraController::OnFail(FailType) {
  // Holds the rig where the fail found it until OnInit, OnStartGame or OnReset turns listening
  // back on. OnWin leaves it on because the ease-out still has to run.
  m_isListen = false;
  ResetCameraAnimator();
  if (engine::Animator* animator = CameraAnimator.Get()) animator->SetBool(CAP_FAILED, true);
  ChangeRunningState(false);
  SetWind(false);
}

void CameraController::OnReset() {
  ResetCameraAnimator();
  if (engine::Animator* animator = CameraAnimator.Get()) animator->SetTrigger(CAP_RESTART);
  PlaceOnTarget();
  ChangeRunningState(false);
  // An ease-out cut short by a fail would otherwise resume and hold the rig still.
  m_IsCaculatingAnimation = false;
  m_ProgressiveDuration = 0.0f;
  // Matches m_IsRunning, so the next Follow does not take the reset for a mode change and begin an
  // ease-out.
  m_LastRunningState = false;
  SetWind(false);
  m_isListen = true;
}

void CameraController::LateFixedUpdate() {
  // Stays set from here on, which keeps OnUpdate from moving the rig a second time in the same
  // frame.
  m_followInFixedStep = true;
  Follow(engine::Time::DeltaTime());
}

void CameraController::OnUpdate(float deltaTime, float) {
  if (!m_followInFixedStep) Follow(deltaTime);
}

void CameraController::Follow(float deltaTime) {
  if (!m_isListen) return;
  engine::Transform* rig = Rig();
  if (rig && m_Target) {
    PlayerDefault* main = PlayerDefault::GetMainPlayer();
    if (main) SetWind(main->GetCurrentSpeed() > main->GetMaxSpeed());
    // True only on the first run after a mode change, since m_LastRunningState catches up at the
    // end of each run.
    if (m_NeedCaculateAnimation && m_LastRunningState != m_IsRunning) m_IsCaculatingAnimation = true;
    const glm::vec3 p = rig->Position();
    const glm::vec3 t = m_Target->GetTransform().Position();
    const glm::vec3 f = FollowPoint(t);
    // Moves the easing on and returns its fraction, so it may be called at most once per run. With
    // an easing of 1 second, a duration of 0.99 plus a step of 0.02 gives 1.01: the easing ends
    // and the fraction is held at 1.
    auto advance = [&]() {
      m_ProgressiveDuration += deltaTime;
      const float raw = m_ProgressiveDuration / m_ProgressiveTime;
      if (raw >= 1.0f) m_IsCaculatingAnimation = false;
      return std::clamp(raw, 0.0f, 1.0f);
    };
    glm::vec3 q;
    // The ease-in waits at the current position, with its timer stopped, until the main player
    // moves. Without easing, the run that sees the change holds still and the next one locks onto
    // the follow point.
    if (m_IsRunning) {
      if (m_IsCaculatingAnimation)
        q = main && main->GetCurrentSpeed() > 0.0f ? glm::mix(m_StartPosition, f, advance()) : p;
      else
        q = m_LastRunningState ? f : p;
    } else {
      // After a win the rig holds until the main player has finished, then blends from the
      // squeezed follow point to the target's own position and stays there.
      if (m_IsCaculatingAnimation)
        q = main && main->IsFinished() ? glm::mix(f, t, advance()) : p;
      else
        q = m_LastRunningState ? p : t;
    }
    // Stays 0, meaning no pull-back, when there is no roster player or its top speed is 0, which
    // would make the ratio below undefined.
    float h = 0.0f;
    if (GameController* controller = GameController::TheController())
      if (RoleController* roster = controller->GetRoleController())
        if (BasePlayerCharacter* player = roster->m_player.Get(); player && player->GetMaxSpeed() != 0.0f)
          if (auto* rider = dynamic_cast<PlayerDefault*>(player))
            h = CameraOffsetCurve.Evaluate(rider->GetCurrentSpeed() / rider->GetMaxSpeed());
    glm::vec3 back(0.0f);
    if (h != 0.0f && m_camera) {
      const glm::vec3 forward = m_camera->GetTransform().Forward();
      if (glm::dot(forward, forward) > 0.0f) back = h * glm::normalize(forward);
    }
    rig->SetPosition(q - back);
  }
  // Turned after the move, so the direction is taken from the new position.
  LookAtTarget();
  m_LastRunningState = m_IsRunning;
}
