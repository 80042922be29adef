#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/GameApp.h"
#include "screens/RaceField.h"
#include "tests/framework/FrameworkTest.h"
#include "tests/support/RiderStandIn.h"

// The boot services with the game's screens, and a field of riders on real bikes (the shipped
// rider template and its skins) that the screens read as the roster's: the player first, skin 0,
// then computer riders with skins 1, 2, ... Rankings and the ranking order are the test's to set.
class RaceFieldFixture : public FrameworkTest {
 protected:
  void SetUp() override {
    std::vector<std::string> names;
    for (int i = 0; i < 24; ++i) names.push_back("Name" + std::to_string(i));
    WriteNamesTable(names);
    LoadServices();
    RaceField::SetSource({
        .createCharacters = [this] { ++createdFields; },
        .player = [this]() -> BaseCharacter* { return player; },
        .allCharacters = [this] { return riders; },
        .allCharactersByRanking = [this] { return byRanking; },
    });
  }
  void TearDown() override { RaceField::ClearSource(); }

  // `count` riders named "Player", "Npc1", "Npc2", ..., ranked in creation order.
  void MakeField(int count) {
    for (int i = 0; i < count; ++i) {
      BaseCharacter* rider = nullptr;
      if (i == 0) rider = player = MakeRiderStandIn<PlayerStandIn>("player", glm::vec3(0, 0.05f, 0));
      else rider = MakeRiderStandIn<NpcStandIn>("npc_" + std::to_string(i), glm::vec3(2.0f * i, 0.05f, 0));
      ASSERT_NE(rider, nullptr);
      rider->m_data.m_name = i == 0 ? "Player" : "Npc" + std::to_string(i);
      rider->m_data.m_skinIndex = i;
      riders.push_back(rider);
    }
    Rank(riders);
  }
  // Makes `order` the ranking order and gives every rider its place in it.
  void Rank(const std::vector<BaseCharacter*>& order) {
    byRanking = order;
    for (std::size_t i = 0; i < order.size(); ++i) order[i]->SetRanking(static_cast<int>(i) + 1);
  }
  static engine::Color SkinColor(const BaseCharacter& rider) {
    return rider.m_mount->GetMountSkin().Skins().at(static_cast<std::size_t>(rider.m_data.m_skinIndex)).m_uiColor;
  }

  BaseCharacter* player = nullptr;
  std::vector<BaseCharacter*> riders;
  std::vector<BaseCharacter*> byRanking;
  int createdFields = 0;
};
