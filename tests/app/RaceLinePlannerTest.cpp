/*
 * Checks the planner that picks a sideways target for a rider on a straight road, with x across
 * the road and z along it. Follow is compared with a fine numerical simulation, and then serves to
 * move a simulated bike whose target comes from Choose. Those rides show whether hydrants are
 * missed, bands taken and covers avoided, while Score is also tested directly on one fixed line.
 */
#include "app/simulate/RaceLinePlanner.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Kind = RaceLinePlanner::Kind;
using Piece = RaceLinePlanner::Piece;

// A piece `width` wide and `depth` deep centred on (x, z).
Piece At(Kind kind, float x, float z, float width, float depth, RaceLinePlanner::Effect effect = {}) {
  // Turns centre and size into the edges a piece is stored with: Hydrant(0, 12) covers x from -0.3
  // to 0.3 and z from 11.7 to 12.3.
  return {x - width / 2, x + width / 2, z - depth / 2, z + depth / 2, kind, effect};
}
Piece Hydrant(float x, float z) { return At(Kind::Hydrant, x, z, 0.6f, 0.6f); }
Piece Band(float x, float z) { return At(Kind::Boost, x, z, 2.6f, 1.6f, {4.0f, 1.5f}); }
Piece Cover(float x, float z) { return At(Kind::Slow, x, z, 1.2f, 1.2f, {-3.0f, 0.8f}); }

TEST(RaceLinePlannerTest, FollowMatchesTheBikesTurningStepByStep) {
  // The bike's own rule in small steps: sideways speed proportional to the distance to the
  // target, full from a unit away.
  auto stepped = [](double x, double target, double metres, double perMetre) {
    // Over 6 m a step is 0.06 mm, so the error of stepping stays far below the 1e-3 tolerance.
    // Doubles keep the rounding of 100000 additions out of the result.
    constexpr int kSteps = 100000;
    const double dz = metres / kSteps;
    for (int i = 0; i < kSteps; ++i) {
      const double gap = target - x;
      x += (gap >= 0 ? 1.0 : -1.0) * perMetre * std::min(std::abs(gap), 1.0) * dz;
    }
    return x;
  };
  struct Case {
    const char* name;
    float x, target, metres, perMetre;
  };
  // At 1/6 per metre, the first case moves 1 unit in 6 m and ends at 1. The second closes its gap
  // exponentially and ends near 0.5 * (1 - 1/e) = 0.316. The third joins both: 9 m at full speed
  // shrink the gap from 2.5 to 1, then 3 m of easing leave about 0.607, so it ends near 0.107.
  for (const Case& c : {Case{"far: full speed all the way", 0.0f, 3.0f, 6.0f, 1.0f / 6.0f},
                        Case{"near: an easing approach", 0.0f, 0.5f, 6.0f, 1.0f / 6.0f},
                        Case{"far, then easing in", 2.0f, -0.5f, 12.0f, 1.0f / 6.0f},
                        Case{"on a band: slower per metre", -1.0f, 1.5f, 8.0f, 0.1f},
                        Case{"on target: stays", 1.2f, 1.2f, 5.0f, 1.0f / 6.0f}}) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(RaceLinePlanner::Follow(c.x, c.target, c.metres, c.perMetre),
                stepped(c.x, c.target, c.metres, c.perMetre), 1e-3f);
  }
}

// Rides a bike that turns as `Follow` says down a straight road, re-planning every 0.6 m (ten
// times a second at top speed) as the autopilot does, and records what it touched.
struct Outcome {
  bool hitHydrant = false;
  int bandsTaken = 0, coversTaken = 0;
  // The bounds start inverted, so the first step sets both.
  float lowestX = 1e9f, highestX = -1e9f;
};
Outcome RideThrough(const std::vector<Piece>& pieces, float startX, float metres,
                    std::optional<float> attackX = std::nullopt) {
  const RaceLinePlanner::Handling handling;
  RaceLinePlanner planner;
  planner.SetPieces(pieces);
  constexpr float kStep = 0.05f, kReplanEvery = 0.6f;
  // Sideways units per metre ridden. It stays fixed for the whole ride, so touching a band or
  // cover is counted but does not change how the simulated bike turns.
  const float perMetre = handling.horizontalSpeed / handling.maxSpeed;
  Outcome outcome;
  std::vector<bool> touched(pieces.size(), false);
  // Starting at the full interval makes the first step plan at once, before the bike has moved.
  float x = startX, target = startX, sinceReplan = kReplanEvery;
  for (float z = 0.0f; z < metres; z += kStep) {
    if (sinceReplan >= kReplanEvery) {
      // The previous target goes back in, so the planner knows which way the bike is already
      // heading. Between plans the target is held for about twelve steps.
      target = planner.Choose(x, z, target, handling, attackX);
      sinceReplan = 0.0f;
    }
    x = RaceLinePlanner::Follow(x, target, kStep, perMetre);
    sinceReplan += kStep;
    outcome.lowestX = std::min(outcome.lowestX, x);
    outcome.highestX = std::max(outcome.highestX, x);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      const float r = handling.riderRadius;
      // The piece is widened by the rider's radius along z, and across the road the distance to
      // its nearest edge counts, which is 0 when x lies within it. Corners are therefore square,
      // slightly stricter than a round rider would need.
      if (z < p.minZ - r || z > p.maxZ + r || std::abs(x - std::clamp(x, p.minX, p.maxX)) >= r || touched[i]) continue;
      // A pass overlaps a piece for many steps, at least 32 for a band 1.6 m deep, but must count
      // once.
      touched[i] = true;
      if (p.kind == Kind::Hydrant) outcome.hitHydrant = true;
      if (p.kind == Kind::Boost) ++outcome.bandsTaken;
      if (p.kind == Kind::Slow) ++outcome.coversTaken;
    }
  }
  return outcome;
}

TEST(RaceLinePlannerTest, RidesRoundHydrantsWithoutLeavingTheRoad) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    float startX;
  };
  // In the wall, neighbours 1.2 apart leave only 0.6 between them, while the hydrants at 0.8 and
  // 2.8 leave 1.4, from x = 1.1 to 2.5. The rider starts at 0.5, in line with the hydrant beside
  // that gap.
  const std::vector<Case> cases = {
      {"dead ahead", {Hydrant(0.0f, 12.0f)}, 0.0f},
      {"dead ahead and close", {Hydrant(0.2f, 5.0f)}, 0.0f},
      // The line to a band lay across a hydrant that a slow turn could not clear in time.
      {"a band beyond a hydrant", {Hydrant(0.44f, 6.0f), Band(2.34f, 10.0f)}, -0.65f},
      // Level with the rider and just clear of it: turning toward the band would hit it.
      {"a hydrant alongside", {Hydrant(0.95f, 0.3f), Band(2.0f, 3.0f)}, 0.0f},
      {"a slalom", {Hydrant(-1.5f, 8.0f), Hydrant(-2.1f, 18.0f), Hydrant(0.0f, 24.0f)}, -1.9f},
      {"a wall with one gap", {Hydrant(-2.8f, 16.0f), Hydrant(-1.6f, 16.0f), Hydrant(-0.4f, 16.0f),
                               Hydrant(0.8f, 16.0f), Hydrant(2.8f, 16.0f)}, 0.5f},
      {"next to the edge", {Hydrant(3.3f, 10.0f), Hydrant(2.2f, 16.0f)}, 2.8f},
  };
  const RaceLinePlanner::Handling handling;
  // The rider's centre must stay a radius inside the road's edge, with the road centred on x = 0.
  const float edge = handling.pathWidth / 2 - handling.riderRadius;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RideThrough(c.pieces, c.startX, 40.0f);
    EXPECT_FALSE(outcome.hitHydrant);
    EXPECT_GT(outcome.lowestX, -edge);
    EXPECT_LT(outcome.highestX, edge);
  }
}

TEST(RaceLinePlannerTest, TakesBandsAndKeepsOffCoversWhereTheRoadIsFree) {
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    int bands, covers;
  };
  // The ride starts at x = 0, while a band centred on 2 covers 0.7 to 3.3, so the bike has to
  // steer for it. The cover spans -0.6 to 0.6 and is hit unless the planner leaves the straight
  // line.
  const std::vector<Case> cases = {
      {"a band to the side", {Band(2.0f, 12.0f)}, 1, 0},
      {"two bands on either side", {Band(-2.0f, 10.0f), Band(2.0f, 22.0f)}, 2, 0},
      {"a cover dead ahead", {Cover(0.0f, 10.0f)}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RideThrough(c.pieces, 0.0f, 40.0f);
    EXPECT_FALSE(outcome.hitHydrant);
    EXPECT_EQ(outcome.bandsTaken, c.bands);
    EXPECT_EQ(outcome.coversTaken, c.covers);
  }
}

TEST(RaceLinePlannerTest, ABandsPushLeavesLessRoomToTurn) {
  // 1.4 m across in 9 m of road: done at top speed alone, not while a band still pushes.
  RaceLinePlanner planner;
  planner.SetPieces({Hydrant(0.0f, 9.5f)});
  // A fixed line to the far left is scored by hand, so that the result does not depend on which
  // line Choose would prefer. From x = 0.4 it has to cross in front of the hydrant.
  const RaceLinePlanner::Line left{-3.0f, -3.0f, RaceLinePlanner::kLookAhead};
  RaceLinePlanner::Handling plain;
  // Higher scores are better, and one below kHitScore means that the line runs into a hydrant.
  // Only the effect differs between the two calls, so it alone turns a clear line into a hit.
  EXPECT_GT(planner.Score(left, 0.4f, 0.0f, 0.4f, plain, std::nullopt), RaceLinePlanner::kHitScore);
  RaceLinePlanner::Handling pushed = plain;
  pushed.effect = {4.0f, 1.5f};
  EXPECT_LT(planner.Score(left, 0.4f, 0.0f, 0.4f, pushed, std::nullopt), RaceLinePlanner::kHitScore);
}

TEST(RaceLinePlannerTest, AimsAtARiderAlongsideWhenAskedToAttackButNeverThroughAHydrant) {
  RaceLinePlanner planner;
  const RaceLinePlanner::Handling handling;
  // The planner has been given no pieces here and must still choose. The accepted ranges, 0.6 to
  // 1.8 with a rider to attack and -0.6 to 0.6 without, meet only at their edge, so the attack
  // position must really move the target.
  EXPECT_NEAR(planner.Choose(0.0f, 0.0f, 0.0f, handling, 1.2f), 1.2f, 0.6f);
  EXPECT_NEAR(planner.Choose(0.0f, 0.0f, 0.0f, handling, std::nullopt), 0.0f, 0.6f);
  // The hydrant stands exactly on the attacked x, so steering for the rider without regard to it
  // would end in a hit.
  const Outcome outcome = RideThrough({Hydrant(1.2f, 4.0f)}, 0.0f, 10.0f, 1.2f);
  EXPECT_FALSE(outcome.hitHydrant);
}

}  // namespace
