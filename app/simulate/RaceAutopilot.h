#pragma once

#include <cstdint>
#include <vector>

#include "app/simulate/RaceLinePlanner.h"
#include "engine/core/Ref.h"
#include "engine/random/RandomGenerator.h"
#include "engine/scene/GameObject.h"

namespace engine {
struct FrameInput;
}
class BasePlayerCharacter;
class BaseNpcCharacter;

// Plays a race as a person would, through the primary pointer only: it puts a finger down,
// drags sideways to steer and lifts it again. It reads the scene to choose a line (round
// hydrants, onto speed bands, off manhole covers, now and then into a computer rider's side)
// and never writes a rider's fields.
class RaceAutopilot {
 public:
  explicit RaceAutopilot(std::uint64_t seed) : m_random(seed) {}

  // Takes in the field and looks up the track's hydrants, speed bands and manhole covers once
  // the race has started.
  void Survey(BasePlayerCharacter* player, const std::vector<BaseNpcCharacter*>& npcs);
  // Adds this frame's pointer events to `frame` (its screen size says how far a drag steers).
  void Fill(engine::FrameInput& frame);
  // Lifts the finger where it is, if it is down: the race is over and the screens come next.
  void Lift(engine::FrameInput& frame);

  int Presses() const { return m_presses; }

 private:
  float ChooseTargetX(float playerX, float playerZ);
  RaceLinePlanner::Handling Handling() const;
  static float PointerXFor(float targetX, float pressX, float pressWorldX, int screenWidth);

  engine::RandomGenerator m_random;
  engine::Ref<BasePlayerCharacter> m_player;
  std::vector<engine::Ref<BaseNpcCharacter>> m_npcs;
  RaceLinePlanner m_planner;
  float m_riderRadius = 0.4f;
  bool m_down = false;
  float m_pressX = 0.0f;       // pixels, where the finger went down
  float m_lastX = 0.0f;        // pixels, where the finger is
  float m_pressWorldX = 0.0f;  // the player's x at that moment, which the drag steers from
  float m_targetX = 0.0f;
  int m_framesToDecision = 0;
  float m_tremble = 1.0f;      // pixels: the finger never rests quite still
  int m_presses = 0;
};
