#pragma once

#include <optional>
#include <vector>

// Chooses where across the road to steer, from what lies ahead and how the bike answers a drag.
// The bike turns toward its steering target at a sideways speed that grows with its pedal speed
// and with the distance (full from a unit away), while a band's push only adds forward speed: a
// line change takes metres of road, more of them on a band. So the planner rides each candidate
// line over the road ahead, speed effects included, and keeps the best, rather than scoring only
// where a line ends up. Knows nothing of the scene: the autopilot hands it the pieces and the
// bike's handling.
class RaceLinePlanner {
 public:
  enum class Kind {
    Hydrant,  // ends the race on contact
    Boost,    // a speed band or a jump board's speed strip
    Slow,     // a manhole cover: a short brake
  };
  // A speed effect: `speed` (units per second, negative brakes) added to the forward speed,
  // fading to nothing over `seconds`.
  struct Effect {
    float speed = 0.0f, seconds = 0.0f;
  };
  // A piece's box on the road (world x and z), what touching it does, and for a band or a cover
  // the effect it gives.
  struct Piece {
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    Kind kind = Kind::Hydrant;
    Effect effect;
  };
  struct Handling {
    float horizontalSpeed = 1.0f;  // sideways units per second at top pedal speed, a unit or more off target
    float maxSpeed = 6.0f;         // top pedal speed
    float acceleration = 6.0f;     // pedal speed gained per second below the top
    float pedalSpeed = 6.0f;       // now
    Effect effect;                 // what is left of the effect on the rider now
    float riderRadius = 0.4f;
    float pathWidth = 7.75f;
  };
  // A line: steer at `firstX` for `switchAfter` metres, then at `thenX`.
  struct Line {
    float firstX = 0.0f, thenX = 0.0f, switchAfter = 0.0f;
  };

  // The pieces of the whole track; kept in order of z.
  void SetPieces(std::vector<Piece> pieces);

  // The steering target for the rider at (x, z) now, which steers at `steeringX` so far;
  // `attackX` is a rider alongside to ram.
  float Choose(float x, float z, float steeringX, const Handling& handling, std::optional<float> attackX) const;

  // Where a rider at `x` is after `metres` of road steering at `targetX`, turning at
  // `sidewaysPerMetre` sideways units per forward unit while a unit or more off target.
  static float Follow(float x, float targetX, float metres, float sidewaysPerMetre);
  // How good riding `line` from (x, z) is; below kHitScore it meets a hydrant.
  float Score(const Line& line, float x, float z, float steeringX, const Handling& handling,
              std::optional<float> attackX) const;

  static constexpr float kLookAhead = 20.0f;  // metres: more than a full line change at any speed
  static constexpr float kHitScore = -1000.0f;
  // Sideways room left beyond the rider's radius that still counts as passing a hydrant.
  static constexpr float kHydrantMargin = 0.15f;

 private:
  std::vector<Piece> m_pieces;
};
