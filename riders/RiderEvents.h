#pragma once

#include <vector>

#include "riders/Direction.h"
#include "riders/RiderEffect.h"
#include "riders/RolloverType.h"

class BaseCharacter;
class RiderObserver;

// Where riders and track elements report what happens in a race, for whoever listens (the race
// reports of headless batches). Reporting with nobody subscribed costs a test of an empty list;
// nothing is allocated while the set of listeners stays the same.
class RiderEvents {
 public:
  // A listener is called until it unsubscribes; subscribing twice has no further effect.
  static void Subscribe(RiderObserver& observer);
  static void Unsubscribe(RiderObserver& observer);

  static void Effect(BaseCharacter& rider, RiderEffect effect);
  static void Attack(BaseCharacter& attacker, BaseCharacter& victim, Direction side);
  static void Crash(BaseCharacter& behind, BaseCharacter& ahead);
  static void Fall(BaseCharacter& rider, RolloverType type);

 private:
  static std::vector<RiderObserver*>& Observers();
};
