#pragma once

class EventSystemManager;

// A long-lived holder of player data, registered with the data module manager under GetName.
class IDataModule {
 public:
  virtual ~IDataModule() = default;
  virtual int GetName() const = 0;
  // `manager` may be null when the module manager has no bus.
  virtual void RegisterEvents(EventSystemManager* manager) = 0;
  virtual void UnRegisterEvents(EventSystemManager* manager) = 0;
};
