/*
 * Answers both reads from m_modelImpl, whose construction has already loaded the rows.
 */
#include "tables/model/Names_tableModel.h"

const Names_table* Names_tableModel::GetElementById(int id) const { return m_modelImpl.GetElementById(id); }

const std::vector<Names_table>& Names_tableModel::GetAllElements() const { return m_modelImpl.GetAllElement(); }
