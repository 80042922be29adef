/*
 * Keeps the player's name in the preferences and draws names from a table whose rows are split at
 * kDefaultNameRows. PlayerName turns to RandomName when nothing is stored and writes the pick
 * back, so later calls find the same name. RandomNames serves the opponents from the rows after
 * the split. Both draws read the table through NameRows and give kFallbackName when it has no
 * rows.
 */
#include "framework/PlayerDataModule.h"

#include <algorithm>
#include <numeric>

#include "engine/log/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/random/SystemRandom.h"
#include "framework/GameApp.h"
#include "tables/LocalModelManager.h"

namespace {

constexpr int kDefaultNameRows = 10;

// A missing table manager looks like an empty table to the callers; the empty vector is static so
// that the returned reference stays valid.
const std::vector<Names_table>& NameRows() {
  static const std::vector<Names_table> none;
  LocalModelManager* tables = GameApp::Table();
  return tables ? tables->GetNames_tableModelInstance().GetAllElements() : none;
}

// The range is half-open: Indexes(10, 13) gives 10, 11, 12. The max keeps a reversed range from
// turning into a huge unsigned size.
std::vector<int> Indexes(int from, int to) {
  std::vector<int> indexes(static_cast<std::size_t>(std::max(0, to - from)));
  std::iota(indexes.begin(), indexes.end(), from);
  return indexes;
}

}  // namespace

std::string PlayerDataModule::PlayerName() {
  m_playerName = engine::PlayerPrefs::GetString(kPlayerNameKey, "");
  if (m_playerName.empty()) {
    m_playerName = RandomName();
    engine::PlayerPrefs::SetString(kPlayerNameKey, m_playerName);
  }
  return m_playerName;
}

void PlayerDataModule::SetPlayerName(std::string_view value) {
  if (value.empty()) return;
  m_playerName = std::string(value);
  engine::PlayerPrefs::SetString(kPlayerNameKey, m_playerName);
}

std::string PlayerDataModule::RandomName() const {
  const auto& rows = NameRows();
  const int count = static_cast<int>(rows.size());
  if (count == 0) {
    engine::Log::Warning("RandomName: the names table is empty, using \"" + std::string(kFallbackName) + "\"");
    return std::string(kFallbackName);
  }
  if (count < kDefaultNameRows)
    engine::Log::Warning("RandomName: the names table has " + std::to_string(count) +
                         " rows, fewer than 10; drawing from those");
  engine::SystemRandom random;
  // With 4 rows the bound is 4, with 25 rows it is 10, so an opponent row is not drawn here.
  return rows[static_cast<std::size_t>(random.Next(std::min(count, kDefaultNameRows)))].name;
}

std::vector<std::string> PlayerDataModule::RandomNames(int count) const {
  std::vector<std::string> result;
  if (count <= 0) return result;
  const auto& rows = NameRows();
  const int rowCount = static_cast<int>(rows.size());
  const int opponents = std::max(0, rowCount - kDefaultNameRows);
  if (count > opponents)
    engine::Log::Warning("RandomNames: asked for " + std::to_string(count) + " names, the names table has " +
                         std::to_string(opponents) + " opponent rows; names repeat");
  // Without enough opponent rows the pool is refilled: with the opponent rows again, or, when
  // there are none, with the default rows; an empty table gives the fallback name.
  const std::vector<int> pool = opponents > 0 ? Indexes(kDefaultNameRows, rowCount) : Indexes(0, rowCount);
  std::vector<int> candidates = pool;
  engine::SystemRandom random;
  result.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // With 12 rows the pool is 10 and 11: a request for 5 names uses both, refills, uses both,
    // refills and takes one more. A row comes back only after the whole pool has been used.
    if (candidates.empty()) candidates = pool;
    if (candidates.empty()) {
      result.emplace_back(kFallbackName);
      continue;
    }
    const int picked = random.Next(static_cast<int>(candidates.size()));
    result.push_back(rows[static_cast<std::size_t>(candidates[static_cast<std::size_t>(picked)])].name);
    candidates.erase(candidates.begin() + picked);
  }
  return result;
}
