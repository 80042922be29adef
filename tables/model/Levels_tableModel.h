#pragma once

#include <string>
#include <vector>

#include "tables/impl/Levels_tableModelImpl.h"

// What the game calls for the Levels_table table; loads the file when made.
class Levels_tableModel {
 public:
  Levels_tableModel() = default;
  Levels_tableModel(const Levels_tableModel&) = delete;
  Levels_tableModel& operator=(const Levels_tableModel&) = delete;

  // The row with this id, or nullptr (with a warning).
  const Levels_table* GetElementById(int id) const;
  // Every row in file order.
  const std::vector<Levels_table>& GetAllElements() const;

 private:
  Levels_tableModelImpl m_modelImpl;
};
