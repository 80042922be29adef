#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"
#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "framework/EventSystemManager.h"
#include "framework/IDataModule.h"

// The data modules by name. A module subscribes to the bus when it is registered.
class DataModuleManager final : public engine::Component {
 public:
  void Describe(engine::FieldVisitor& v) override;

  // Subscribes the module, then stores it under its GetName (replacing); null is ignored.
  void RegisterDataModule(std::shared_ptr<IDataModule> dataModule);
  // Unsubscribes the module, then removes the entry under its GetName; null is ignored.
  void UnRegisterDataModule(IDataModule* dataModule);

  // The module under `name` as a T; nullptr when there is none, and nullptr with an error line
  // when the module is of another class.
  template <class T>
  T* GetDataModule(int name) const {
    auto found = m_dataModules.find(name);
    if (found == m_dataModules.end()) return nullptr;
    T* typed = dynamic_cast<T*>(found->second.get());
    if (!typed) engine::Log::Error("GetDataModule: the data module " + std::to_string(name) + " is of another class");
    return typed;
  }

  EventSystemManager* GetEventSystemManager() const { return m_eventSystemManager.Get(); }
  void SetEventSystemManager(EventSystemManager* manager) { m_eventSystemManager = manager; }

 private:
  std::unordered_map<int, std::shared_ptr<IDataModule>> m_dataModules;
  engine::Ref<EventSystemManager> m_eventSystemManager;
};
