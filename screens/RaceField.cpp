#include "screens/RaceField.h"

#include "riders/BaseCharacter.h"

void RaceField::CreateCharacters() {
  if (ms_source.createCharacters) ms_source.createCharacters();
}

BaseCharacter* RaceField::Player() { return ms_source.player ? ms_source.player() : nullptr; }

std::vector<BaseCharacter*> RaceField::AllCharacters() {
  return ms_source.allCharacters ? ms_source.allCharacters() : std::vector<BaseCharacter*>{};
}

std::vector<BaseCharacter*> RaceField::AllCharactersByRanking() {
  return ms_source.allCharactersByRanking ? ms_source.allCharactersByRanking() : std::vector<BaseCharacter*>{};
}

engine::Color RaceField::UiColor(const BaseCharacter& rider) {
  const BaseMount* mount = rider.m_mount.Get();
  if (!mount) return {1.0f, 1.0f, 1.0f, 1.0f};
  const auto& skins = mount->GetMountSkin().Skins();
  const int index = rider.m_data.m_skinIndex;
  if (index < 0 || index >= static_cast<int>(skins.size())) return {1.0f, 1.0f, 1.0f, 1.0f};
  return skins[static_cast<std::size_t>(index)].m_uiColor;
}
