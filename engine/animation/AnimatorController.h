#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/assets/DataAsset.h"

namespace engine {

// An animation state machine, loaded from JSON:
//   {"m_defaultState": "Idle",
//    "m_states": [{"m_name": "Idle", "m_length": 1.0, "m_loop": true}, ...],
//    "m_parameters": [{"m_name": "Up", "m_type": "Trigger"}, {"m_name": "Grounded", "m_type": "Bool", "m_default": true}],
//    "m_transitions": [{"m_from": "Idle", "m_to": "Up", "m_conditions": [{"m_parameter": "Up"}],
//                       "m_hasExitTime": false, "m_exitTime": 1.0, "m_duration": 0.1}, ...]}
// "m_from": "AnyState" makes a transition from every state; those are tried before a state's own,
// each list in file order. A condition holds when its parameter equals "m_value" (default true; a
// trigger can only be asked to be set). The exit time is in state lengths (normalised time), the
// duration in seconds. A transition needs a condition or an exit time. Errors fail the load with a
// line naming the file and the entry.
//
// A state may move its animator's object: "m_curves": [{"m_property": "localPosition.y",
// "m_curve": {"m_keys": [...]}}, ...] over the state's seconds (wrapped when it loops, held at
// its end when not). Properties are "localPosition.x|y|z" and "localEulerAngles.x|y|z" (degrees);
// one a state leaves out sits at the object's pose from before the animator first played.
class AnimatorController : public DataAsset {
 public:
  static constexpr std::string_view kAnyState = "AnyState";

  enum class ParameterType : std::uint8_t { Trigger, Bool };

  // The local transform channels a state can drive.
  enum class Channel : std::uint8_t { PositionX, PositionY, PositionZ, EulerX, EulerY, EulerZ };
  static constexpr int kChannelCount = 6;

  struct PropertyCurve {
    std::string m_property;
    AnimationCurve m_curve;
    int channel = -1;  // resolved from m_property
    void Describe(FieldVisitor& v);
  };
  struct State {
    std::string m_name;
    float m_length = 1.0f;  // seconds at speed 1
    bool m_loop = true;
    std::vector<PropertyCurve> m_curves;
    void Describe(FieldVisitor& v);
  };
  struct Parameter {
    std::string m_name;
    std::string m_type = "Trigger";  // "Trigger" or "Bool"
    bool m_default = false;
    ParameterType type = ParameterType::Trigger;  // resolved from m_type
    void Describe(FieldVisitor& v);
  };
  struct Condition {
    std::string m_parameter;
    bool m_value = true;
    int parameterIndex = -1;  // resolved
    void Describe(FieldVisitor& v);
  };
  struct Transition {
    std::string m_from;
    std::string m_to;
    std::vector<Condition> m_conditions;
    bool m_hasExitTime = false;
    float m_exitTime = 1.0f;   // normalised time of the source state
    float m_duration = 0.0f;   // seconds of cross-fade; the source stays the current state meanwhile
    bool m_canTransitionToSelf = true;  // for AnyState transitions: may restart the state playing
    int fromIndex = -1;  // resolved; -1 for AnyState
    int toIndex = -1;
    void Describe(FieldVisitor& v);
  };

  std::string m_defaultState;  // empty: the first state
  std::vector<State> m_states;
  std::vector<Parameter> m_parameters;
  std::vector<Transition> m_transitions;

  // Resolves names to indices and checks the machine; false and `error` ("FILE: transition 2
  // (Idle -> Up): unknown parameter \"Upp\"") when something is wrong. Called by the loader;
  // a controller built in code calls it once before use.
  bool Compile(const std::string& file, std::string& error);
  bool IsCompiled() const { return m_compiled; }

  int DefaultStateIndex() const { return m_defaultIndex; }
  // Whether any state moves the object, so that animators without curves leave it alone.
  bool HasCurves() const { return m_hasCurves; }
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  // Indices into m_transitions: AnyState ones first, then the state's own, each in file order.
  const std::vector<int>& TransitionsFrom(int stateIndex) const { return m_transitionOrder[stateIndex]; }

  void Describe(FieldVisitor& v) override;
  static const AssetType& StaticAssetType();

 private:
  std::vector<std::vector<int>> m_transitionOrder;
  int m_defaultIndex = 0;
  bool m_compiled = false;
  bool m_hasCurves = false;
};

}  // namespace engine
