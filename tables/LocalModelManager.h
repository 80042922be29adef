#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "tables/model/Language_languagetableModel.h"
#include "tables/model/Levels_tableModel.h"
#include "tables/model/LocalString_LocalStringModel.h"
#include "tables/model/Names_tableModel.h"

// The game's tables, a service of the boot scene. Each model is made, and its file loaded, on its
// first request and kept for the manager's life, so a table is read at most once. It has no
// designer fields.
class LocalModelManager : public engine::Component {
 public:
  LocalModelManager() = default;
  ~LocalModelManager() override;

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
