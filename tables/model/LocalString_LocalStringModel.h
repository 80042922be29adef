#pragma once

#include <string>
#include <vector>

#include "tables/impl/LocalString_LocalStringModelImpl.h"

// What the game calls for the LocalString_LocalString table; loads the file when made.
class LocalString_LocalStringModel {
 public:
  LocalString_LocalStringModel() = default;
  LocalString_LocalStringModel(const LocalString_LocalStringModel&) = delete;
  LocalString_LocalStringModel& operator=(const LocalString_LocalStringModel&) = delete;

  // The row with this id, or nullptr (with a warning).
  const LocalString_LocalString* GetElementById(const std::string& id) const;
  // Every row in file order.
  const std::vector<LocalString_LocalString>& GetAllElements() const;

 private:
  LocalString_LocalStringModelImpl m_modelImpl;
};
