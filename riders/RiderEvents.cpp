/*
 * Passes each report on at once, in subscription order, to one process-wide list of raw observer
 * pointers. Subscribe and Unsubscribe edit that list and the report methods walk it without a
 * lock, so an observer has to unsubscribe before it is destroyed.
 */
#include "riders/RiderEvents.h"

#include <algorithm>

#include "riders/RiderObserver.h"

std::vector<RiderObserver*>& RiderEvents::Observers() {
  // Built on first use, so a subscription made during static initialisation already finds it.
  static std::vector<RiderObserver*> observers;
  return observers;
}

void RiderEvents::Subscribe(RiderObserver& observer) {
  auto& observers = Observers();
  if (std::find(observers.begin(), observers.end(), &observer) == observers.end()) observers.push_back(&observer);
}

void RiderEvents::Unsubscribe(RiderObserver& observer) {
  auto& observers = Observers();
  // Later observers move down in order; an address not in the list erases nothing.
  observers.erase(std::remove(observers.begin(), observers.end(), &observer), observers.end());
}

// By index, so that a listener unsubscribing during its call invalidates nothing.
void RiderEvents::Effect(BaseCharacter& rider, RiderEffect effect) {
  auto& observers = Observers();
  for (std::size_t i = 0; i < observers.size(); ++i) observers[i]->OnEffect(rider, effect);
}

void RiderEvents::Attack(BaseCharacter& attacker, BaseCharacter& victim, Direction side) {
  auto& observers = Observers();
  // The size is read again each turn, so an observer added meanwhile hears this attack too.
  for (std::size_t i = 0; i < observers.size(); ++i) observers[i]->OnAttack(attacker, victim, side);
}

void RiderEvents::Crash(BaseCharacter& behind, BaseCharacter& ahead) {
  auto& observers = Observers();
  for (std::size_t i = 0; i < observers.size(); ++i) observers[i]->OnCrash(behind, ahead);
}

void RiderEvents::Fall(BaseCharacter& rider, RolloverType type) {
  auto& observers = Observers();
  for (std::size_t i = 0; i < observers.size(); ++i) observers[i]->OnFall(rider, type);
}
