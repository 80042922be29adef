#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"

namespace engine {

// Plays an AnimatorController's state machine on one layer (layer 0). Parameters are set during
// the frame; the machine advances once per frame after LateUpdate (AnimationSystem): the playing
// state's clock moves by the frame time times `speed`, then at most one transition fires, the first
// in the controller's order whose conditions and exit time hold. A trigger stays set until a
// transition that asks for it fires or it is reset. A transition with a duration keeps its source as
// the playing state until the duration has passed.
class Animator : public Component {
 public:
  // Starts the controller's default state with every parameter at its default.
  void SetController(std::shared_ptr<AnimatorController> controller);
  const AnimatorController* GetController() const { return m_controller.Get().get(); }

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  // Jumps to `stateName` at once, from its start, cancelling any transition.
  void Play(std::string_view stateName);
  // Whether the playing state on layer 0 is `stateName`.
  bool IsPlaying(std::string_view stateName) const;
  // The playing state's name; empty without a controller.
  const std::string& GetCurrentStateName() const;
  // Seconds played in the current state divided by its length (counts past 1 as it loops).
  float GetNormalizedTime() const;
  bool IsInTransition() const { return m_next >= 0; }
  const std::string& GetNextStateName() const;

  float GetSpeed() const { return m_speed; }
  void SetSpeed(float speed) { m_speed = speed; }

  // Advances the machine by `deltaTime` seconds of game time (times the speed).
  void Evaluate(float deltaTime);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Describe(FieldVisitor& v) override;

 private:
  bool Prepare();
  int Parameter(std::string_view name, AnimatorController::ParameterType type, const char* what) const;
  bool CanFire(const AnimatorController::Transition& transition, float before, float after) const;
  void Fire(const AnimatorController::Transition& transition);
  // The channels of `state` at `time` seconds, each from the rest pose where the state has no curve.
  std::array<float, AnimatorController::kChannelCount> Sample(int state, float time) const;
  void ApplyPose();

  AssetRef<AnimatorController> m_controller;
  float m_speed = 1.0f;

  const AnimatorController* m_prepared = nullptr;  // the controller the state below belongs to
  std::vector<std::uint8_t> m_values;               // one per parameter
  int m_state = -1;
  float m_stateTime = 0.0f;  // seconds
  int m_next = -1;           // target of the running transition
  float m_nextTime = 0.0f;
  float m_transitionElapsed = 0.0f;
  float m_transitionDuration = 0.0f;
  bool m_hasRestPose = false;
  std::array<float, AnimatorController::kChannelCount> m_restPose{};  // local position, then Euler angles
};

}  // namespace engine
