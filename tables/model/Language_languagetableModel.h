#pragma once

#include <string>
#include <vector>

#include "tables/impl/Language_languagetableModelImpl.h"

// What the game calls for the Language_languagetable table; loads the file when made.
class Language_languagetableModel {
 public:
  Language_languagetableModel() = default;
  Language_languagetableModel(const Language_languagetableModel&) = delete;
  Language_languagetableModel& operator=(const Language_languagetableModel&) = delete;

  // The row with this id, or nullptr (with a warning).
  const Language_languagetable* GetElementById(int id) const;
  // Every row in file order.
  const std::vector<Language_languagetable>& GetAllElements() const;

 private:
  Language_languagetableModelImpl m_modelImpl;
};
