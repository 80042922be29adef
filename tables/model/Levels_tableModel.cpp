/*
 * Passes id lookups and whole-table reads straight to m_modelImpl, copying no rows.
 */
#include "tables/model/Levels_tableModel.h"

const Levels_table* Levels_tableModel::GetElementById(int id) const { return m_modelImpl.GetElementById(id); }

const std::vector<Levels_table>& Levels_tableModel::GetAllElements() const { return m_modelImpl.GetAllElement(); }
