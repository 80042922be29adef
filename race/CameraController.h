#pragma once

#include <glm/vec3.hpp>

#include "engine/animation/AnimationCurve.h"
#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/Component.h"
#include "race/IController.h"

namespace engine {
class GameObject;
}

// The chase camera: moves and turns the camera's parent rig after the player rider, eases into and
// out of the follow when the race starts and ends, pulls back with speed and blows the wind
// particles while the rider is faster than its top speed. The camera moves ahead of the designer's
// start, win, fail and restart moves on its animator.
class CameraController : public engine::Component, public IController {
 public:
  CameraController();

  void OnInit() override;
  void OnReset() override;
  // The follow, when the fixed steps do not drive it (no fixed step has run yet).
  void OnUpdate(float deltaTime, float unscaledDeltaTime) override;
  void OnStartGame() override;
  void OnWin(WinType type) override;
  void OnFail(FailType type) override;
  void OnPause(bool) override {}
  // The follow in the rider's phase, once the riders have moved in the step, so that rig and
  // rider are drawn interpolated alike and the rig is where this step put the rider.
  void LateFixedUpdate() override;

  void SetTarget(engine::GameObject* target) { m_Target = target; }
  void SetLookAt(engine::GameObject* lookAt) { m_LookAt = lookAt; }
  void SetWind(bool enable);
  void ResetCameraAnimator();

  // F: where the rig rides for a target at `target`.
  glm::vec3 FollowPoint(const glm::vec3& target) const;
  bool IsRunning() const { return m_IsRunning; }
  bool IsCaculatingAnimation() const { return m_IsCaculatingAnimation; }
  bool IsListen() const { return m_isListen; }

  void Describe(engine::FieldVisitor& v) override;

  engine::Ref<engine::Camera> m_camera;
  engine::Ref<engine::Animator> CameraAnimator;
  // Pull-back distance over the speed ratio (current speed / top speed).
  engine::AnimationCurve CameraOffsetCurve;
  engine::Ref<engine::ParticleEffect> m_windParticle;
  float pathWidth = 7.75f;
  float offsetPathWidthRatio = 0.1f;
  glm::vec3 cameraLookatOffset{0.0f, 0.0f, 5.0f};
  bool m_isListen = false;
  // Off for tests that want the mode changes unsmoothed.
  bool m_NeedCaculateAnimation = true;
  float m_ProgressiveTime = 1.0f;  // seconds of an easing

 private:
  static constexpr const char* CAP_START = "IsStart";
  static constexpr const char* CAP_PAUSE = "IsPause";
  static constexpr const char* CAP_WIN = "IsWin";
  static constexpr const char* CAP_FAILED = "IsFailed";
  static constexpr const char* CAP_RESTART = "Restart";

  void Follow(float deltaTime);
  void ChangeRunningState(bool isRunning);
  // Puts the rig on the target and turns it toward the look-at point.
  void PlaceOnTarget();
  void LookAtTarget();
  engine::Transform* Rig() const;

  engine::Ref<engine::GameObject> m_Target;
  engine::Ref<engine::GameObject> m_LookAt;
  bool m_IsRunning = false;
  bool m_LastRunningState = false;
  bool m_IsCaculatingAnimation = false;
  float m_ProgressiveDuration = 0.0f;
  glm::vec3 m_StartPosition{0.0f};
  bool m_currentWindEnable = true;
  bool m_followInFixedStep = false;
};
