#pragma once

#include "riders/Direction.h"
#include "riders/RiderEffect.h"
#include "riders/RolloverType.h"

class BaseCharacter;

// Hears what happens to the riders of a race, as it happens: the effects of track elements,
// side attacks, crashes and falls. Subscribe through RiderEvents. Calls come from the physics
// step and the riders' per-frame pass, so a listener does little and keeps no reference to the
// riders beyond the call.
class RiderObserver {
 public:
  virtual ~RiderObserver() = default;

  virtual void OnEffect(BaseCharacter& /*rider*/, RiderEffect /*effect*/) {}
  // `side` is Left or Right: where the victim was, seen from the attacker.
  virtual void OnAttack(BaseCharacter& /*attacker*/, BaseCharacter& /*victim*/, Direction /*side*/) {}
  // The rider behind ran into the one ahead, which is shoved forward. Each rider's pass reports
  // the first push of a contact, so one crash may come from both riders' passes.
  virtual void OnCrash(BaseCharacter& /*behind*/, BaseCharacter& /*ahead*/) {}
  virtual void OnFall(BaseCharacter& /*rider*/, RolloverType /*type*/) {}
};
