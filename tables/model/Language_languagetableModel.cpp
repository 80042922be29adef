/*
 * Forwards both reads to m_modelImpl, handing its pointer and reference on without copying a row.
 */
#include "tables/model/Language_languagetableModel.h"

const Language_languagetable* Language_languagetableModel::GetElementById(int id) const { return m_modelImpl.GetElementById(id); }

const std::vector<Language_languagetable>& Language_languagetableModel::GetAllElements() const { return m_modelImpl.GetAllElement(); }
