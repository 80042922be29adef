#pragma once

#include <cstdint>

namespace engine {

// Which per-frame hooks a component class overrides; only those classes join the hook's list.
enum ComponentPhase : std::uint8_t {
  kPhaseFixedUpdate = 1 << 0,
  kPhaseUpdate = 1 << 1,
  kPhaseLateUpdate = 1 << 2,
  kPhaseLateFixedUpdate = 1 << 3,
  kPhaseGui = 1 << 4,
};
constexpr int kComponentPhaseCount = 5;

}  // namespace engine
