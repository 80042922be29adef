#pragma once

#include <string>
#include <vector>

#include "tables/impl/Names_tableModelImpl.h"

// What the game calls for the Names_table table; loads the file when made.
class Names_tableModel {
 public:
  Names_tableModel() = default;
  Names_tableModel(const Names_tableModel&) = delete;
  Names_tableModel& operator=(const Names_tableModel&) = delete;

  // The row with this id, or nullptr (with a warning).
  const Names_table* GetElementById(int id) const;
  // Every row in file order.
  const std::vector<Names_table>& GetAllElements() const;

 private:
  Names_tableModelImpl m_modelImpl;
};
