/*
 * Creates each table model on its first request and hands out a reference that stays valid as long
 * as the manager lives.
 */
#include "tables/LocalModelManager.h"

namespace {

template <class Model>
const Model& GetOrLoad(std::unique_ptr<Model>& instance) {
  // The model's constructor loads the file. A model whose file was not found is kept without rows,
  // so later calls do not retry.
  if (!instance) instance = std::make_unique<Model>();
  return *instance;
}

}  // namespace

LocalModelManager::~LocalModelManager() = default;

const Names_tableModel& LocalModelManager::GetNames_tableModelInstance() {
  return GetOrLoad(m_Names_tableModelInstance);
}

const LocalString_LocalStringModel& LocalModelManager::GetLocalString_LocalStringModelInstance() {
  return GetOrLoad(m_LocalString_LocalStringModelInstance);
}

const Levels_tableModel& LocalModelManager::GetLevels_tableModelInstance() {
  return GetOrLoad(m_Levels_tableModelInstance);
}

const Language_languagetableModel& LocalModelManager::GetLanguage_languagetableModelInstance() {
  return GetOrLoad(m_Language_languagetableModelInstance);
}
