/*
 * Runs a compiled controller's state machine and writes the resulting pose to the object's
 * transform. Prepare ties the runtime state to the current controller, and the setters, Play and
 * Evaluate call it first. Evaluate then moves the clocks, lets CanFire and Fire choose and start a
 * transition, and ends in ApplyPose, which samples the playing state and blends in the target
 * while a transition runs. States, parameters and transitions are handled as indices into the
 * controller's lists, which its Compile resolves.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {
namespace {
const std::string kNoName;
}  // namespace

void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
  m_controller = AssetRef<AnimatorController>(std::move(controller));
  // Forgetting the prepared controller makes Prepare restart the machine even when the same
  // controller is set again.
  m_prepared = nullptr;
  Prepare();
}

// Does its work only when the controller's pointer differs from the prepared one; otherwise it
// costs one comparison. With no controller, or one that fails to compile, it returns false and
// m_state stays -1, so callers must not index the states.
bool Animator::Prepare() {
  const AnimatorController* controller = m_controller.Get().get();
  if (controller == m_prepared) return controller != nullptr;
  m_prepared = nullptr;
  m_state = m_next = -1;
  m_values.clear();
  if (!controller) return false;
  if (!controller->IsCompiled()) {
    // Made in code and not compiled yet: resolve its names now.
    std::string error;
    if (!const_cast<AnimatorController*>(controller)->Compile("AnimatorController", error)) {
      Log::Error("Animator on \"" + GetGameObject().GetName() + "\": " + error);
      return false;
    }
  }
  m_prepared = controller;
  // Values sit at the same index as their parameters, which lets a condition's parameterIndex
  // address both lists.
  for (const auto& parameter : controller->m_parameters) m_values.push_back(parameter.m_default ? 1 : 0);
  m_state = controller->DefaultStateIndex();
  m_stateTime = 0.0f;
  return true;
}

// Returns the parameter's index, or -1 with a warning; a parameter of another type counts as
// missing. It looks only at the prepared controller, so callers run Prepare first.
int Animator::Parameter(std::string_view name, AnimatorController::ParameterType type, const char* what) const {
  const int index = m_prepared ? m_prepared->FindParameter(name) : -1;
  if (index < 0 || m_prepared->m_parameters[index].type != type) {
    Log::Warning("Animator on \"" + GetGameObject().GetName() + "\": " + what + " \"" + std::string(name) +
                 "\" does not exist");
    return -1;
  }
  return index;
}

void Animator::SetTrigger(std::string_view name) {
  Prepare();
  if (const int i = Parameter(name, AnimatorController::ParameterType::Trigger, "trigger"); i >= 0) m_values[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  Prepare();
  if (const int i = Parameter(name, AnimatorController::ParameterType::Trigger, "trigger"); i >= 0) m_values[i] = 0;
}

// Being const, the getters do not prepare: they answer for the controller prepared last, and false
// when there is none.
bool Animator::IsTriggerSet(std::string_view name) const {
  const int i = m_prepared ? m_prepared->FindParameter(name) : -1;
  return i >= 0 && m_prepared->m_parameters[i].type == AnimatorController::ParameterType::Trigger && m_values[i];
}

void Animator::SetBool(std::string_view name, bool value) {
  Prepare();
  if (const int i = Parameter(name, AnimatorController::ParameterType::Bool, "bool parameter"); i >= 0)
    m_values[i] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
  const int i = m_prepared ? m_prepared->FindParameter(name) : -1;
  return i >= 0 && m_prepared->m_parameters[i].type == AnimatorController::ParameterType::Bool && m_values[i];
}

void Animator::Play(std::string_view stateName) {
  if (!Prepare()) return;
  const int index = m_prepared->FindState(stateName);
  if (index < 0) {
    Log::Warning("Animator on \"" + GetGameObject().GetName() + "\": state \"" + std::string(stateName) +
                 "\" does not exist");
    return;
  }
  // Parameter values stay as they are, so a trigger set before the jump can still fire a
  // transition out of the new state.
  m_state = index;
  m_stateTime = 0.0f;
  m_next = -1;
}

bool Animator::IsPlaying(std::string_view stateName) const {
  return m_prepared && m_state >= 0 && m_prepared->m_states[m_state].m_name == stateName;
}

const std::string& Animator::GetCurrentStateName() const {
  return m_prepared && m_state >= 0 ? m_prepared->m_states[m_state].m_name : kNoName;
}

const std::string& Animator::GetNextStateName() const {
  return m_prepared && m_next >= 0 ? m_prepared->m_states[m_next].m_name : kNoName;
}

float Animator::GetNormalizedTime() const {
  return m_prepared && m_state >= 0 ? m_stateTime / m_prepared->m_states[m_state].m_length : 0.0f;
}

// `before` and `after` are the state's normalized times on either side of this frame's step.
bool Animator::CanFire(const AnimatorController::Transition& transition, float before, float after) const {
  // A negative fromIndex marks a transition from AnyState, which would otherwise restart its own
  // target whenever its conditions hold.
  if (transition.fromIndex < 0 && transition.toIndex == m_state && !transition.m_canTransitionToSelf) return false;
  for (const auto& condition : transition.m_conditions)
    if ((m_values[condition.parameterIndex] != 0) != condition.m_value) return false;
  if (!transition.m_hasExitTime) return true;
  const float exit = transition.m_exitTime;
  const auto& state = m_prepared->m_states[m_state];
  // Past its exit time a state that does not loop stays eligible, so a condition met later can
  // still fire.
  if (!state.m_loop) return after >= exit;
  // A looping state passes an exit time below 1 once per loop, one of 1 or more only once.
  if (exit < 1.0f) return std::floor(after - exit) > std::floor(before - exit);
  return before < exit && after >= exit;
}

void Animator::Fire(const AnimatorController::Transition& transition) {
  // Firing uses up the triggers it asked for; bool parameters keep their values.
  for (const auto& condition : transition.m_conditions)
    if (m_prepared->m_parameters[condition.parameterIndex].type == AnimatorController::ParameterType::Trigger)
      m_values[condition.parameterIndex] = 0;
  if (transition.m_duration > 0.0f) {
    m_next = transition.toIndex;
    m_nextTime = 0.0f;
    m_transitionElapsed = 0.0f;
    m_transitionDuration = transition.m_duration;
  } else {
    m_state = transition.toIndex;
    m_stateTime = 0.0f;
  }
}

void Animator::Evaluate(float deltaTime) {
  if (!Prepare() || !IsActiveAndEnabled()) return;
  const float step = deltaTime * m_speed;
  const float length = m_prepared->m_states[m_state].m_length;
  if (m_next >= 0) {
    m_stateTime += step;
    m_nextTime += step;
    // Counts the size of the step, so a transition also finishes when a negative speed runs the
    // clocks backwards.
    m_transitionElapsed += std::abs(step);
    if (m_transitionElapsed >= m_transitionDuration) {
      // The target keeps the time it played during the blend, so its motion does not jump back to
      // the start.
      m_state = m_next;
      m_stateTime = m_nextTime;
      m_next = -1;
    }
    ApplyPose();
    return;  // no transition interrupts a running one
  }
  const float before = m_stateTime / length;
  m_stateTime += step;
  const float after = m_stateTime / length;
  for (int index : m_prepared->TransitionsFrom(m_state)) {
    const auto& transition = m_prepared->m_transitions[index];
    if (CanFire(transition, before, after)) {
      Fire(transition);
      break;
    }
  }
  ApplyPose();
}

std::array<float, AnimatorController::kChannelCount> Animator::Sample(int state, float time) const {
  std::array<float, AnimatorController::kChannelCount> values = m_restPose;
  const AnimatorController::State& s = m_prepared->m_states[state];
  // A loop wraps by whole lengths: with length 2, time 5 gives 1 and time -0.5 gives 1.5. Other
  // states hold their first or last moment.
  const float at = s.m_loop ? time - s.m_length * std::floor(time / s.m_length) : std::clamp(time, 0.0f, s.m_length);
  for (const auto& curve : s.m_curves) values[curve.channel] = curve.m_curve.Evaluate(at);
  return values;
}

void Animator::ApplyPose() {
  // A controller without curves leaves the transform to whoever else moves it.
  if (!m_prepared->HasCurves()) return;
  Transform& transform = GetTransform();
  // Taken once, before the first write; taken later, it would pick up an animated pose as the rest
  // pose.
  if (!m_hasRestPose) {
    const glm::vec3 position = transform.LocalPosition();
    const glm::vec3 euler = transform.LocalEulerAngles();
    m_restPose = {position.x, position.y, position.z, euler.x, euler.y, euler.z};
    m_hasRestPose = true;
  }
  std::array<float, AnimatorController::kChannelCount> pose = Sample(m_state, m_stateTime);
  if (m_next >= 0) {
    const float weight = m_transitionDuration > 0.0f ? std::clamp(m_transitionElapsed / m_transitionDuration, 0.0f, 1.0f) : 1.0f;
    const auto next = Sample(m_next, m_nextTime);
    // Plain linear blending: 0.1 s into a 0.4 s transition the weight is 0.25, so 2 towards 6
    // gives 3. Angles do not take the shorter way round: 350 to 10 passes through 180.
    for (int i = 0; i < AnimatorController::kChannelCount; ++i) pose[i] += (next[i] - pose[i]) * weight;
  }
  // All six channels are written, so those without a curve are put back to the rest pose each
  // time.
  transform.SetLocalPositionAndRotation({pose[0], pose[1], pose[2]},
                                        glm::quat(glm::radians(glm::vec3(pose[3], pose[4], pose[5]))));
}

void Animator::Awake() { Prepare(); }
void Animator::OnEnable() { AnimationSystem::Current().Add(*this); }
void Animator::OnDisable() { AnimationSystem::Current().Remove(*this); }

void Animator::Describe(FieldVisitor& v) {
  v("m_controller", m_controller);
  v("m_speed", m_speed);
}

}  // namespace engine
