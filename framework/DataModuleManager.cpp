/*
 * Keeps a module's bus subscriptions in step with its place in the map.
 */
#include "framework/DataModuleManager.h"

#include <utility>

#include "engine/serialize/FieldVisitor.h"

void DataModuleManager::Describe(engine::FieldVisitor& v) { v("m_eventSystemManager", m_eventSystemManager); }

void DataModuleManager::RegisterDataModule(std::shared_ptr<IDataModule> dataModule) {
  if (!dataModule) return;
  dataModule->RegisterEvents(m_eventSystemManager.Get());
  // Read while the pointer still holds the module; the move below leaves it empty.
  const int name = dataModule->GetName();
  m_dataModules[name] = std::move(dataModule);
}

void DataModuleManager::UnRegisterDataModule(IDataModule* dataModule) {
  if (!dataModule) return;
  dataModule->UnRegisterEvents(m_eventSystemManager.Get());
  // The map may hold the last owner, so erasing can destroy the module; unsubscribing has to come
  // first.
  m_dataModules.erase(dataModule->GetName());
}
