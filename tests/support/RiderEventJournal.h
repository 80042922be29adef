#pragma once

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "riders/BaseCharacter.h"
#include "riders/RiderEvents.h"
#include "riders/RiderObserver.h"

// Listens to the race's rider events for as long as it lives and writes each one down by the
// riders' object names: "Player speedBand", "attack Player Npc left", "crash Behind Ahead",
// "fall Npc drop".
class RiderEventJournal : public RiderObserver {
 public:
  RiderEventJournal() { RiderEvents::Subscribe(*this); }
  ~RiderEventJournal() override { RiderEvents::Unsubscribe(*this); }
  RiderEventJournal(const RiderEventJournal&) = delete;
  RiderEventJournal& operator=(const RiderEventJournal&) = delete;

  void OnEffect(BaseCharacter& rider, RiderEffect effect) override {
    static const char* const kNames[] = {"speedBand", "jumpBoard", "manholeCover", "hydrant", "parcelBox"};
    lines.push_back(Name(rider) + " " + kNames[static_cast<int>(effect)]);
  }
  void OnAttack(BaseCharacter& attacker, BaseCharacter& victim, Direction side) override {
    lines.push_back("attack " + Name(attacker) + " " + Name(victim) + (side == Direction::Left ? " left" : " right"));
  }
  void OnCrash(BaseCharacter& behind, BaseCharacter& ahead) override {
    lines.push_back("crash " + Name(behind) + " " + Name(ahead));
  }
  void OnFall(BaseCharacter& rider, RolloverType type) override {
    lines.push_back("fall " + Name(rider) + (type == RolloverType::Drop ? " drop" : " other"));
  }

  std::vector<std::string> lines;

 private:
  static std::string Name(const BaseCharacter& rider) { return rider.GetGameObject().GetName(); }
};
