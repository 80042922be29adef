/*
 * Turns the callbacks of RiderEvents into timed entries in a report that it refers to but does not
 * own, so the report must outlive it. Each callback maps riders to their places in the list given
 * at construction, which are their places in the report too. Effects and crashes pass a time
 * filter that drops repeats, while attacks and falls are logged each time they are reported.
 */
#include "app/simulate/RaceEventLog.h"

#include <algorithm>

#include "engine/time/Time.h"
#include "riders/RiderEvents.h"

namespace {

// Reports of one contact come on consecutive steps; anything further apart is a new event.
constexpr float kSameContact = 0.25f;
// Lies so far before the start that the first report of a contact can't pass for a repeat.
constexpr float kNever = -1e9f;

const char* EffectName(RiderEffect effect) {
  switch (effect) {
    case RiderEffect::SpeedBand: return "speedBand";
    case RiderEffect::JumpBoard: return "jumpBoard";
    case RiderEffect::ManholeCover: return "manholeCover";
    case RiderEffect::Hydrant: return "hydrant";
    case RiderEffect::ParcelBox: return "parcelBox";
  }
  return "unknown";
}

const char* FallName(RolloverType type) {
  switch (type) {
    case RolloverType::Null: return "null";
    case RolloverType::Attack: return "attack";
    case RolloverType::FallDown: return "fallDown";
    case RolloverType::HitDead: return "hitDead";
    case RolloverType::Drop: return "drop";
  }
  return "unknown";
}

}  // namespace

RaceEventLog::RaceEventLog(RaceReport& report, std::vector<const BaseCharacter*> riders, double startTime)
    : m_report(report), m_riders(std::move(riders)), m_startTime(startTime) {
  std::array<float, kEffects> never;
  never.fill(kNever);
  m_lastEffect.assign(m_riders.size(), never);
  m_lastCrash.assign(m_riders.size() * m_riders.size(), kNever);
  // Room for a busy race, so recording seldom allocates while it runs.
  for (RaceReport::Rider& rider : m_report.riders) rider.events.reserve(64);
  // Comes last, so that a callback finds the tables above already sized.
  RiderEvents::Subscribe(*this);
}

RaceEventLog::~RaceEventLog() { RiderEvents::Unsubscribe(*this); }

// Compares addresses only; -1 stands for a rider outside the list.
int RaceEventLog::IndexOf(const BaseCharacter& rider) const {
  const auto it = std::find(m_riders.begin(), m_riders.end(), &rider);
  return it == m_riders.end() ? -1 : static_cast<int>(it - m_riders.begin());
}

// Subtracts in double and narrows afterwards, so a large game time doesn't cost the result its
// precision.
float RaceEventLog::Now() const { return static_cast<float>(engine::Time::GameTime() - m_startTime); }

// Moves `last` on even for a repeat, so a contact lasts as long as its reports keep coming: those
// at 1.0, 1.2 and 1.4 s are one event, though the third is 0.4 s after the first.
bool RaceEventLog::Continues(float& last, float now) {
  const bool continues = now - last <= kSameContact;
  last = now;
  return continues;
}

void RaceEventLog::Add(int rider, const RaceReport::Event& event) {
  if (rider >= 0 && rider < static_cast<int>(m_report.riders.size()))
    m_report.riders[static_cast<std::size_t>(rider)].events.push_back(event);
}

void RaceEventLog::OnEffect(BaseCharacter& rider, RiderEffect effect) {
  const int index = IndexOf(rider);
  const auto kind = static_cast<std::size_t>(effect);
  if (index < 0 || kind >= kEffects) return;
  const float now = Now();
  if (Continues(m_lastEffect[static_cast<std::size_t>(index)][kind], now)) return;
  Add(index, {now, "effect", EffectName(effect), "", -1});
}

void RaceEventLog::OnAttack(BaseCharacter& attacker, BaseCharacter& victim, Direction side) {
  const int from = IndexOf(attacker), to = IndexOf(victim);
  const char* sideName = side == Direction::Left ? "left" : "right";
  const float now = Now();
  // An index of -1 needs no check here: Add drops that rider's entry, and the other rider's entry
  // carries -1 as its opponent.
  Add(from, {now, "attack", "given", sideName, to});
  Add(to, {now, "attack", "received", sideName, from});
}

void RaceEventLog::OnCrash(BaseCharacter& behind, BaseCharacter& ahead) {
  const int back = IndexOf(behind), front = IndexOf(ahead);
  if (back < 0 || front < 0) return;
  const float now = Now();
  // The pair is ordered: with 4 riders, 1 behind 2 is slot 6 and 2 behind 1 is slot 9, so a crash
  // after they swap places is a new event.
  if (Continues(m_lastCrash[static_cast<std::size_t>(back) * m_riders.size() + static_cast<std::size_t>(front)], now))
    return;
  Add(back, {now, "crash", "into", "", front});
  Add(front, {now, "crash", "fromBehind", "", back});
}

void RaceEventLog::OnFall(BaseCharacter& rider, RolloverType type) {
  const int index = IndexOf(rider);
  if (index < 0) return;
  // Counted as well as logged, because StalledRiders leaves out riders that fell.
  ++m_report.riders[static_cast<std::size_t>(index)].falls;
  Add(index, {Now(), "fall", FallName(type), "", -1});
}
