#pragma once

#include <array>
#include <vector>

#include "app/simulate/RaceReport.h"
#include "riders/RiderObserver.h"

// Writes what the riders report of a race into the race's report, each rider's events in the
// order they happened, timed from the start signal. Listens from construction to destruction.
// A contact the physics reports step after step (a hydrant leant on, a parcel box) and the two
// riders' reports of one crash are one event.
class RaceEventLog : public RiderObserver {
 public:
  // `riders[i]` is the rider of `report.riders[i]`; `startTime` the game time of the start signal.
  RaceEventLog(RaceReport& report, std::vector<const BaseCharacter*> riders, double startTime);
  ~RaceEventLog() override;
  RaceEventLog(const RaceEventLog&) = delete;
  RaceEventLog& operator=(const RaceEventLog&) = delete;

  void OnEffect(BaseCharacter& rider, RiderEffect effect) override;
  void OnAttack(BaseCharacter& attacker, BaseCharacter& victim, Direction side) override;
  void OnCrash(BaseCharacter& behind, BaseCharacter& ahead) override;
  void OnFall(BaseCharacter& rider, RolloverType type) override;

 private:
  static constexpr int kEffects = 5;
  int IndexOf(const BaseCharacter& rider) const;
  float Now() const;
  void Add(int rider, const RaceReport::Event& event);
  // Whether a report at `now` continues the one last heard at `last`, which it then replaces.
  static bool Continues(float& last, float now);

  RaceReport& m_report;
  std::vector<const BaseCharacter*> m_riders;
  double m_startTime = 0.0;
  std::vector<std::array<float, kEffects>> m_lastEffect;  // per rider and effect
  std::vector<float> m_lastCrash;                         // per pair, behind * count + ahead
};
