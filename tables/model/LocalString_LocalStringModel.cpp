/*
 * Passes reads straight to m_modelImpl; this table is keyed by string, taken by const reference.
 */
#include "tables/model/LocalString_LocalStringModel.h"

const LocalString_LocalString* LocalString_LocalStringModel::GetElementById(const std::string& id) const { return m_modelImpl.GetElementById(id); }

const std::vector<LocalString_LocalString>& LocalString_LocalStringModel::GetAllElements() const { return m_modelImpl.GetAllElement(); }
