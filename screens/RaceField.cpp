/*
 * Gives the screens one way to reach the riders, wherever they come from. Each reader first asks
 * the matching function of ms_source and, if that is empty, the roster of the current
 * GameController; without either it yields null or an empty list. The choice is made per function,
 * so a partly filled source mixes with the roster.
 */
#include "screens/RaceField.h"

#include "race/GameController.h"
#include "race/RoleController.h"
#include "riders/BaseCharacter.h"

namespace {

// The running race's roster; null outside a race scene.
RoleController* Roster() {
  GameController* controller = GameController::TheController();
  return controller ? controller->GetRoleController() : nullptr;
}

// Riders whose objects are gone read as null and are left out.
void Live(const std::vector<engine::Ref<BaseCharacter>>& riders, std::vector<BaseCharacter*>& live) {
  // Clearing keeps the vector's capacity, so reserve allocates only when the roster has outgrown
  // it.
  live.clear();
  live.reserve(riders.size());
  for (const auto& rider : riders)
    if (rider) live.push_back(rider.Get());
}

std::vector<BaseCharacter*> Live(const std::vector<engine::Ref<BaseCharacter>>& riders) {
  std::vector<BaseCharacter*> live;
  Live(riders, live);
  return live;
}

}  // namespace

void RaceField::CreateCharacters() {
  if (ms_source.createCharacters) ms_source.createCharacters();
  else if (RoleController* roster = Roster()) roster->CreateCharacters();
}

BaseCharacter* RaceField::Player() {
  if (ms_source.player) return ms_source.player();
  RoleController* roster = Roster();
  return roster ? roster->m_player.Get() : nullptr;
}

std::vector<BaseCharacter*> RaceField::AllCharacters() {
  if (ms_source.allCharacters) return ms_source.allCharacters();
  RoleController* roster = Roster();
  return roster ? Live(roster->m_allCharacters) : std::vector<BaseCharacter*>{};
}

std::vector<BaseCharacter*> RaceField::AllCharactersByRanking() {
  if (ms_source.allCharactersByRanking) return ms_source.allCharactersByRanking();
  RoleController* roster = Roster();
  return roster ? Live(roster->m_allCharactersByRanking) : std::vector<BaseCharacter*>{};
}

void RaceField::AllCharactersByRanking(std::vector<BaseCharacter*>& out) {
  if (ms_source.allCharactersByRanking) {
    // This assignment takes over the returned vector, so the caller's capacity is reused only on
    // the roster path below.
    out = ms_source.allCharactersByRanking();
    return;
  }
  if (RoleController* roster = Roster()) Live(roster->m_allCharactersByRanking, out);
  else out.clear();
}

engine::Color RaceField::UiColor(const BaseCharacter& rider) {
  const BaseMount* mount = rider.m_mount.Get();
  if (!mount) return {1.0f, 1.0f, 1.0f, 1.0f};
  const auto& skins = mount->GetMountSkin().Skins();
  const int index = rider.m_data.m_skinIndex;
  // The sign is tested before the cast below, where -1 would become a huge index. With 3 skins,
  // indexes 0 to 2 pass and 3 gives white.
  if (index < 0 || index >= static_cast<int>(skins.size())) return {1.0f, 1.0f, 1.0f, 1.0f};
  return skins[static_cast<std::size_t>(index)].m_uiColor;
}
