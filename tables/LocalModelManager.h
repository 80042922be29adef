#pragma once

#include <memory>

#include "tables/model/Language_languagetableModel.h"
#include "tables/model/Levels_tableModel.h"
#include "tables/model/LocalString_LocalStringModel.h"
#include "tables/model/Names_tableModel.h"

// The game's tables. Each model is made, and its file loaded, on its first request and kept for
// the manager's life, so a table is read at most once.
class LocalModelManager {
 public:
  LocalModelManager() = default;
  // A copy starts with no tables loaded; it loads its own on request.
  LocalModelManager(const LocalModelManager&);
  LocalModelManager& operator=(const LocalModelManager&) = delete;
  ~LocalModelManager();

  const Names_tableModel& GetNames_tableModelInstance();
  const LocalString_LocalStringModel& GetLocalString_LocalStringModelInstance();
  const Levels_tableModel& GetLevels_tableModelInstance();
  const Language_languagetableModel& GetLanguage_languagetableModelInstance();

 private:
  std::unique_ptr<Names_tableModel> m_Names_tableModelInstance;
  std::unique_ptr<LocalString_LocalStringModel> m_LocalString_LocalStringModelInstance;
  std::unique_ptr<Levels_tableModel> m_Levels_tableModelInstance;
  std::unique_ptr<Language_languagetableModel> m_Language_languagetableModelInstance;
};
