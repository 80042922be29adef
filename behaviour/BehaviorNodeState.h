#pragma once

#include <cstdint>
#include <string_view>

// Where a behaviour node stands; Succeed and Failed are the finished states.
enum class BehaviorNodeState : std::int32_t {
  None = 0,
  Normal = 1,
  Succeed = 2,
  Failed = 3,
};

// The member's name, as the log lines print it.
constexpr std::string_view BehaviorNodeStateName(BehaviorNodeState state) {
  switch (state) {
    case BehaviorNodeState::None: return "None";
    case BehaviorNodeState::Normal: return "Normal";
    case BehaviorNodeState::Succeed: return "Succeed";
    case BehaviorNodeState::Failed: return "Failed";
  }
  return "None";
}
