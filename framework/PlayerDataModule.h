#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/DataName.h"
#include "framework/IDataModule.h"

// The player profile: the player's name, kept in the player preferences under "PlayerName", and
// random rider names from the names table (rows 0-9 are default player names, the rest opponents').
class PlayerDataModule final : public IDataModule {
 public:
  static constexpr std::string_view kPlayerNameKey = "PlayerName";
  // Used when the names table has no rows at all.
  static constexpr std::string_view kFallbackName = "Rider";

  int GetName() const override { return static_cast<int>(DataName::PlayerDataModule); }
  void RegisterEvents(EventSystemManager*) override {}
  void UnRegisterEvents(EventSystemManager*) override {}

  // Read from the preferences on every call; never empty: a first read picks and stores a
  // default name.
  std::string PlayerName();
  // An empty name is ignored, so the stored one stays.
  void SetPlayerName(std::string_view value);

  // `count` opponent names drawn without replacement from rows 10 onward, in the order picked.
  // When the table holds fewer opponent rows than asked for, names repeat (with a warning).
  std::vector<std::string> RandomNames(int count) const;

 private:
  std::string RandomName() const;

  std::string m_playerName;
};
