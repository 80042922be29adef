#include "app/simulate/RaceLinePlanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr float kStep = 0.4f;           // metres between two looks at a line over a piece
constexpr float kLongStep = 2.0f;       // and between pieces
constexpr int kLanes = 11;              // targets across the road
// Metres before a two-part line takes its second target.
constexpr std::array<float, 2> kSwitches = {5.0f, 10.0f};
constexpr float kEdgeRoom = 0.5f;       // beyond the rider's radius, kept from the road's edge
constexpr float kCloseRoom = 0.6f;      // a hydrant passed closer than this costs a little
constexpr float kBoostOverlap = 0.3f;   // how far onto a band a line must run to count on it
constexpr float kBoostScore = 10.0f;    // a band taken now; less the further off it is
constexpr float kLongestPiece = 6.0f;   // deeper than any track piece's box
constexpr std::size_t kMostPieces = 64; // pieces within the look-ahead; a track has a handful

struct Near {
  std::array<const RaceLinePlanner::Piece*, kMostPieces> pieces{};
  std::size_t count = 0;
};

Near PiecesAhead(const std::vector<RaceLinePlanner::Piece>& all, float z, float radius) {
  Near near;
  auto it = std::lower_bound(all.begin(), all.end(), z - kLongestPiece,
                             [](const RaceLinePlanner::Piece& p, float v) { return p.minZ < v; });
  for (; it != all.end() && it->minZ - radius <= z + RaceLinePlanner::kLookAhead && near.count < kMostPieces; ++it)
    if (it->maxZ + radius >= z) near.pieces[near.count++] = &*it;
  return near;
}

// The rider's speeds along a line: the pedals rise to the top, an effect fades out, and a band
// or a cover met on the way replaces the effect, as a rider's running effect is replaced.
class SpeedModel {
 public:
  SpeedModel() = default;  // a placeholder until copied over
  explicit SpeedModel(const RaceLinePlanner::Handling& h) : m_h(&h), m_pedal(h.pedalSpeed), m_effect(h.effect) {}

  float SidewaysPerMetre() const {
    const float forward = std::max(m_pedal + EffectSpeed(), kSlowest);
    return m_h->horizontalSpeed * std::max(m_pedal, 0.0f) / (m_h->maxSpeed * forward);
  }
  void Ride(float metres) {
    const float seconds = metres / std::max(m_pedal + EffectSpeed(), kSlowest);
    m_pedal = std::min(m_pedal + m_h->acceleration * seconds, m_h->maxSpeed);
    m_elapsed += seconds;
  }
  void Take(const RaceLinePlanner::Effect& effect) {
    m_effect = effect;
    m_elapsed = 0.0f;
  }

 private:
  static constexpr float kSlowest = 0.5f;  // a stopped rider starts again; no division by 0
  float EffectSpeed() const {
    if (m_effect.seconds <= 0.0f || m_elapsed >= m_effect.seconds) return 0.0f;
    return m_effect.speed * (1.0f - m_elapsed / m_effect.seconds);
  }

  const RaceLinePlanner::Handling* m_h = nullptr;
  float m_pedal = 0.0f;
  RaceLinePlanner::Effect m_effect;
  float m_elapsed = 0.0f;
};

// A rider riding a line: where it is, how fast, and what the line has met so far.
struct Ride {
  float x = 0.0f;
  float ahead = 0.0f;  // metres of road ridden
  float score = 0.0f;
  bool hit = false;    // met a hydrant: the score is final
  std::uint64_t counted = 0;  // bands and covers already met, one bit per piece
  SpeedModel speed;
};

// Scores what the rider meets at its place now.
void Meet(const Near& near, float z, const RaceLinePlanner::Handling& h, Ride& ride) {
  constexpr float L = RaceLinePlanner::kLookAhead;
  const float pz = z + ride.ahead;
  if (std::abs(ride.x) > h.pathWidth * 0.5f - h.riderRadius - kEdgeRoom * 0.5f) ride.score -= 20.0f;
  for (std::size_t i = 0; i < near.count; ++i) {
    const RaceLinePlanner::Piece& p = *near.pieces[i];
    if (pz < p.minZ - h.riderRadius || pz > p.maxZ + h.riderRadius) continue;
    // Sideways room between the rider's side and the piece; below 0 the rider is over it.
    const float room = std::abs(ride.x - std::clamp(ride.x, p.minX, p.maxX)) - h.riderRadius;
    const std::uint64_t bit = std::uint64_t{1} << i;
    switch (p.kind) {
      case RaceLinePlanner::Kind::Hydrant:
        // A nearer or a deeper hit is worse: a later one leaves time to find a way round on the
        // next look, and a near miss may yet pass once a push has died down.
        if (room < RaceLinePlanner::kHydrantMargin) {
          ride.score = RaceLinePlanner::kHitScore * (2.0f - ride.ahead / L) -
                       100.0f * (RaceLinePlanner::kHydrantMargin - room);
          ride.hit = true;
          return;
        }
        if (room < kCloseRoom) ride.score -= (kCloseRoom - room) * 4.0f;
        break;
      case RaceLinePlanner::Kind::Boost:
      case RaceLinePlanner::Kind::Slow:
        if (room < 0.0f && !(ride.counted & bit)) {
          ride.counted |= bit;
          ride.speed.Take(p.effect);
          if (p.kind == RaceLinePlanner::Kind::Slow) ride.score -= 4.0f;
          else if (room < -kBoostOverlap) ride.score += kBoostScore * (1.0f - 0.5f * ride.ahead / L);
        }
        break;
    }
  }
}

// Rides on steering at `targetX` until `until` metres: in fine steps over the pieces, in long
// ones between them.
void RideTo(const Near& near, float z, const RaceLinePlanner::Handling& h, float targetX, float until, Ride& ride) {
  while (!ride.hit && ride.ahead < until) {
    float step = std::min(kLongStep, until - ride.ahead);
    for (std::size_t i = 0; i < near.count; ++i) {
      const float from = near.pieces[i]->minZ - h.riderRadius - z, to = near.pieces[i]->maxZ + h.riderRadius - z;
      if (ride.ahead >= from && ride.ahead <= to) step = std::min(step, kStep);
      else if (from > ride.ahead) step = std::min(step, from - ride.ahead);
    }
    ride.x = RaceLinePlanner::Follow(ride.x, targetX, step, ride.speed.SidewaysPerMetre());
    ride.speed.Ride(step);
    ride.ahead += step;
    Meet(near, z, h, ride);
  }
}

// Bands the ride has not taken that lie beyond `fromZ`.
int BoostsLeft(const Near& near, float fromZ, const RaceLinePlanner::Handling& h, const Ride& ride) {
  int left = 0;
  for (std::size_t i = 0; i < near.count; ++i)
    if (near.pieces[i]->kind == RaceLinePlanner::Kind::Boost && !(ride.counted & (std::uint64_t{1} << i)) &&
        near.pieces[i]->maxZ + h.riderRadius >= fromZ)
      ++left;
  return left;
}

// What a line costs apart from the road: small moves and the middle of the road are safer, and
// keeping to the way already taken saves the road a change of mind costs.
float MoveCost(const RaceLinePlanner::Line& line, float x, float steeringX, std::optional<float> attackX) {
  float score = -0.15f * std::abs(line.firstX - x) - 0.2f * std::abs(line.firstX - steeringX) -
                0.1f * std::abs(line.thenX - line.firstX) - 0.05f * std::abs(line.thenX);
  if (attackX && std::abs(line.firstX - *attackX) < 0.6f) score += 3.0f;
  return score;
}

}  // namespace

void RaceLinePlanner::SetPieces(std::vector<Piece> pieces) {
  m_pieces = std::move(pieces);
  std::stable_sort(m_pieces.begin(), m_pieces.end(), [](const Piece& a, const Piece& b) { return a.minZ < b.minZ; });
}

float RaceLinePlanner::Follow(float x, float targetX, float metres, float sidewaysPerMetre) {
  // Full sideways speed while a unit or more from the target, then an exponential approach.
  const float gap = targetX - x;
  const float side = gap >= 0.0f ? 1.0f : -1.0f;
  float distance = std::abs(gap);
  if (distance > 1.0f) {
    const float linear = std::min(metres, (distance - 1.0f) / sidewaysPerMetre);
    distance -= linear * sidewaysPerMetre;
    metres -= linear;
  }
  distance *= std::exp(-sidewaysPerMetre * metres);
  return targetX - side * distance;
}

float RaceLinePlanner::Score(const Line& line, float x, float z, float steeringX, const Handling& handling,
                             std::optional<float> attackX) const {
  const Near near = PiecesAhead(m_pieces, z, handling.riderRadius);
  Ride ride{.x = x, .speed = SpeedModel(handling)};
  Meet(near, z, handling, ride);
  RideTo(near, z, handling, line.firstX, std::min(line.switchAfter, kLookAhead), ride);
  RideTo(near, z, handling, line.thenX, kLookAhead, ride);
  return ride.score + MoveCost(line, x, steeringX, attackX);
}

float RaceLinePlanner::Choose(float x, float z, float steeringX, const Handling& handling,
                              std::optional<float> attackX) const {
  const Near near = PiecesAhead(m_pieces, z, handling.riderRadius);
  const float half = handling.pathWidth * 0.5f - handling.riderRadius - kEdgeRoom;
  auto lane = [&](int i) { return -half + 2.0f * half * static_cast<float>(i) / (kLanes - 1); };
  Ride start{.x = x, .speed = SpeedModel(handling)};
  Meet(near, z, handling, start);

  Line best{x, x, kLookAhead};
  Ride hold = start;
  RideTo(near, z, handling, x, kLookAhead, hold);
  float bestScore = hold.score + MoveCost(best, x, steeringX, attackX);
  auto consider = [&](const Line& line, const Ride& ride) {
    const float score = ride.score + MoveCost(line, x, steeringX, attackX);
    if (score > bestScore) {
      bestScore = score;
      best = line;
    }
  };
  // One target all the way first, noting where each line passes the switch points; then the
  // two-part lines (round one piece, then round the next) from there, but only those that could
  // still beat the best: what is left to gain after a switch is the bands not yet taken.
  std::array<std::array<Ride, kSwitches.size()>, kLanes> atSwitch{};
  for (int first = 0; first < kLanes; ++first) {
    Ride ride = start;
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
      RideTo(near, z, handling, lane(first), kSwitches[i], ride);
      atSwitch[static_cast<std::size_t>(first)][i] = ride;
    }
    RideTo(near, z, handling, lane(first), kLookAhead, ride);
    consider({lane(first), lane(first), kLookAhead}, ride);
  }
  for (int first = 0; first < kLanes; ++first)
    for (std::size_t i = 0; i < kSwitches.size(); ++i) {
      const Ride& from = atSwitch[static_cast<std::size_t>(first)][i];
      if (from.hit) continue;  // no second part saves it
      const float firstX = lane(first);
      const float mostLeft = from.score + kBoostScore * static_cast<float>(BoostsLeft(near, z + kSwitches[i], handling, from)) +
                             MoveCost({firstX, firstX, kLookAhead}, x, steeringX, attackX) + 0.05f * std::abs(firstX);
      if (mostLeft <= bestScore) continue;
      for (int then = 0; then < kLanes; then += 2) {  // every other lane is choice enough for later
        if (then == first) continue;
        Ride rest = from;
        RideTo(near, z, handling, lane(then), kLookAhead, rest);
        consider({firstX, lane(then), kSwitches[i]}, rest);
      }
    }
  return best.firstX;
}
