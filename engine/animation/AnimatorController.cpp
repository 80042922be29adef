/*
 * Describes an animation state machine as data and turns its names into indices for Animator. The
 * Describe methods read the authored fields; Compile then checks them and fills in the curve
 * channels, parameter types, state and parameter indices, and a transition order for each state.
 * An asset load runs both steps and yields a controller only if both succeed. A controller made in
 * code must be compiled before use, which Animator does if it finds it uncompiled.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <array>
#include <set>

#include "engine/core/Utf8.h"
#include "engine/serialize/FieldVisitor.h"

namespace engine {

namespace {
// A name's position here is its channel number. Animator reads channels 0 to 2 as position and 3
// to 5 as Euler angles, so the order must not change.
constexpr std::array<std::string_view, AnimatorController::kChannelCount> kChannelNames{
    "localPosition.x", "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z"};
}  // namespace

void AnimatorController::PropertyCurve::Describe(FieldVisitor& v) {
  v("m_property", m_property);
  v("m_curve", m_curve);
}

void AnimatorController::State::Describe(FieldVisitor& v) {
  v("m_name", m_name);
  v("m_length", m_length);
  v("m_loop", m_loop);
  v("m_curves", m_curves);
}

void AnimatorController::Parameter::Describe(FieldVisitor& v) {
  v("m_name", m_name);
  v("m_type", m_type);
  v("m_default", m_default);
}

void AnimatorController::Condition::Describe(FieldVisitor& v) {
  v("m_parameter", m_parameter);
  v("m_value", m_value);
}

// Only the authored names are visited; fromIndex and toIndex are filled in by Compile.
void AnimatorController::Transition::Describe(FieldVisitor& v) {
  v("m_from", m_from);
  v("m_to", m_to);
  v("m_conditions", m_conditions);
  v("m_hasExitTime", m_hasExitTime);
  v("m_exitTime", m_exitTime);
  v("m_duration", m_duration);
  v("m_canTransitionToSelf", m_canTransitionToSelf);
}

void AnimatorController::Describe(FieldVisitor& v) {
  v("m_defaultState", m_defaultState);
  v("m_states", m_states);
  v("m_parameters", m_parameters);
  v("m_transitions", m_transitions);
}

// Returns the first match or -1; Compile relies on the -1 to report unknown names.
int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < m_states.size(); ++i)
    if (m_states[i].m_name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < m_parameters.size(); ++i)
    if (m_parameters[i].m_name == name) return static_cast<int>(i);
  return -1;
}

// Stops at the first problem, puts it in `error` and returns false, leaving the controller marked
// as not compiled. The results are positions in the lists, so adding, removing or reordering
// entries calls for another run.
bool AnimatorController::Compile(const std::string& file, std::string& error) {
  m_compiled = false;
  auto fail = [&](const std::string& where, const std::string& problem) {
    error = Utf8::EscapeForLog(file + ": " + where + ": " + problem);
    return false;
  };
  if (m_states.empty()) return fail("m_states", "a controller needs at least one state");

  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < m_states.size(); ++i) {
    const State& state = m_states[i];
    const std::string where = "state " + std::to_string(i) + " (\"" + state.m_name + "\")";
    // AnyState is reserved because m_from uses it to mean every state.
    if (state.m_name.empty() || state.m_name == kAnyState) return fail(where, "a state needs a name other than AnyState");
    if (!names.insert(state.m_name).second) return fail(where, "duplicate state name");
    // Animator divides by the length, so zero is refused; the negated comparison refuses NaN as
    // well.
    if (!(state.m_length > 0.0f)) return fail(where, "m_length must be above 0 seconds");
  }
  m_hasCurves = false;
  for (std::size_t i = 0; i < m_states.size(); ++i) {
    std::array<bool, kChannelCount> seen{};
    for (PropertyCurve& curve : m_states[i].m_curves) {
      const std::string where = "state " + std::to_string(i) + " (\"" + m_states[i].m_name + "\") curve \"" +
                                curve.m_property + "\"";
      const auto found = std::find(kChannelNames.begin(), kChannelNames.end(), curve.m_property);
      if (found == kChannelNames.end())
        return fail(where, "m_property must be localPosition.x|y|z or localEulerAngles.x|y|z");
      // For example, "localEulerAngles.y" becomes channel 4.
      curve.channel = static_cast<int>(found - kChannelNames.begin());
      // A second curve for the same channel would simply overwrite the first one's value when
      // sampled.
      if (seen[curve.channel]) return fail(where, "the state has two curves for this property");
      seen[curve.channel] = true;
      if (curve.m_curve.Length() == 0) return fail(where, "a curve needs at least one key");
      m_hasCurves = true;
    }
  }
  // States and parameters are separate name spaces, so a parameter may share a state's name.
  names.clear();
  for (std::size_t i = 0; i < m_parameters.size(); ++i) {
    Parameter& parameter = m_parameters[i];
    const std::string where = "parameter " + std::to_string(i) + " (\"" + parameter.m_name + "\")";
    if (parameter.m_name.empty()) return fail(where, "a parameter needs a name");
    if (!names.insert(parameter.m_name).second) return fail(where, "duplicate parameter name");
    if (parameter.m_type == "Trigger") parameter.type = ParameterType::Trigger;
    else if (parameter.m_type == "Bool") parameter.type = ParameterType::Bool;
    else return fail(where, "m_type must be \"Trigger\" or \"Bool\", not \"" + parameter.m_type + "\"");
  }

  // Without a named default, the first state in the list starts.
  if (m_defaultState.empty()) {
    m_defaultIndex = 0;
  } else {
    m_defaultIndex = FindState(m_defaultState);
    if (m_defaultIndex < 0) return fail("m_defaultState", "unknown state \"" + m_defaultState + "\"");
  }

  m_transitionOrder.assign(m_states.size(), {});
  std::vector<int> fromAny;
  for (std::size_t i = 0; i < m_transitions.size(); ++i) {
    Transition& transition = m_transitions[i];
    const std::string where = "transition " + std::to_string(i) + " (" + transition.m_from + " -> " + transition.m_to + ")";
    if (transition.m_from == kAnyState) {
      // The same -1 means "not found" from FindState, so the other branch must reject it, or a
      // misspelled state would act as AnyState.
      transition.fromIndex = -1;
    } else {
      transition.fromIndex = FindState(transition.m_from);
      if (transition.fromIndex < 0) return fail(where, "unknown state \"" + transition.m_from + "\" in m_from");
    }
    transition.toIndex = FindState(transition.m_to);
    if (transition.toIndex < 0) return fail(where, "unknown state \"" + transition.m_to + "\" in m_to");
    // With neither, the transition would fire as soon as its source state is evaluated.
    if (transition.m_conditions.empty() && !transition.m_hasExitTime)
      return fail(where, "a transition needs a condition or an exit time");
    if (transition.m_hasExitTime && !(transition.m_exitTime >= 0.0f)) return fail(where, "m_exitTime must not be negative");
    if (!(transition.m_duration >= 0.0f)) return fail(where, "m_duration must not be negative");
    for (Condition& condition : transition.m_conditions) {
      condition.parameterIndex = FindParameter(condition.m_parameter);
      if (condition.parameterIndex < 0) return fail(where, "unknown parameter \"" + condition.m_parameter + "\"");
      // Bool conditions may ask for either value, trigger conditions only for a set trigger.
      if (m_parameters[condition.parameterIndex].type == ParameterType::Trigger && !condition.m_value)
        return fail(where, "trigger \"" + condition.m_parameter + "\" can only be asked to be set");
    }
    if (transition.fromIndex < 0) fromAny.push_back(static_cast<int>(i));
  }
  // Transitions from AnyState come first, then the state's own, each group in list order. With
  // Idle to Run, AnyState to Fall and Idle to Jump as 0, 1 and 2, Idle's order is 1, 0, 2, so Fall
  // wins when several could fire.
  for (std::size_t s = 0; s < m_states.size(); ++s) {
    std::vector<int>& order = m_transitionOrder[s];
    order = fromAny;
    for (std::size_t i = 0; i < m_transitions.size(); ++i)
      if (m_transitions[i].fromIndex == static_cast<int>(s)) order.push_back(static_cast<int>(i));
  }
  // Set only once every check has passed, so IsCompiled is never true for a half-resolved
  // controller.
  m_compiled = true;
  return true;
}

const AssetType& AnimatorController::StaticAssetType() {
  static const AssetType type{
      "AnimatorController",
      {".json"},
      &detail::ParseJsonForAsset,
      [](const std::shared_ptr<void>& parsed, const std::string& file, const std::string&, std::string& error)
          -> std::shared_ptr<Asset> {
        // Fields are filled before Compile, which needs the complete lists to resolve names.
        // Failure in either step returns null, with the reason left to `error`.
        auto controller = std::make_shared<AnimatorController>();
        if (!detail::FillDataAsset(*controller, parsed, file, error)) return nullptr;
        if (!controller->Compile(file, error)) return nullptr;
        return controller;
      },
      AssetType::Form::JsonDocument};
  return type;
}

}  // namespace engine
