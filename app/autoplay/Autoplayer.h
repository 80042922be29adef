#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "framework/ViewName.h"

namespace engine {
struct FrameInput;
}  // namespace engine
class RaceAutopilot;

// Plays the game through its screens as a person would, with the primary pointer only: waits for
// the curtain, taps the login screen's "TapToPlay" where it is drawn, watches the match screen
// and the countdown, rides the race with the autopilot, waits for the result screen and taps its
// "TapToPlay", race after race. It reads the game and never calls into it: every effect goes
// through the frame's input, so a recording of what it did replays the same run.
class Autoplayer {
 public:
  explicit Autoplayer(std::uint64_t seed);
  ~Autoplayer();

  // Before every frame: this frame's pointer events, decided on the game as the last frame left it.
  void Fill(engine::FrameInput& frame);

  // Set when the game's flow stalled or went out of order; the run should end with it.
  const std::string& Failure() const { return m_failure; }

 private:
  enum class Phase { WaitForLogin, ReleaseTap, WaitForStart, Ride, WaitForResult };

  void Enter(Phase phase);
  // Taps the open screen's "TapToPlay" once the pointer would hit it there; true when pressed.
  bool PressTapToPlay(ViewName screen, engine::FrameInput& frame);
  // Notes each digit the HUD's countdown shows.
  void WatchCountdown();
  void StartRiding();
  void Fail(std::string why);

  std::uint64_t m_seed;
  Phase m_phase = Phase::WaitForLogin;
  double m_phaseStart = 0.0;      // unscaled seconds
  double m_rideStart = 0.0;       // game seconds
  glm::vec2 m_tapAt{0.0f};
  engine::Ref<engine::Button> m_tapped;
  bool m_sawMatch = false;
  bool m_sawHud = false;
  std::string m_countdown;  // the countdown's digits as they showed, "3 2 1 0"
  int m_race = 0;                         // the race being played, from 0
  std::optional<double> m_resultSeenAt;   // unscaled seconds when the result screen was first seen
  std::unique_ptr<RaceAutopilot> m_autopilot;
  std::string m_failure;
};
