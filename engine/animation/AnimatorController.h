#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
class AnimatorController : public DataAsset {
 public:
  static constexpr std::string_view kAnyState = "AnyState";

  enum class ParameterType : std::uint8_t { Trigger, Bool };

  struct State {
    std::string m_name;
    float m_length = 1.0f;  // seconds at speed 1
    bool m_loop = true;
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
};

}  // namespace engine
