/*
 * Loads the level rows on construction and indexes them by number, keeping rows with repeated
 * numbers in the full list.
 */
#include "tables/impl/Levels_tableModelImpl.h"

Levels_tableModelImpl::Levels_tableModelImpl() : LocalModel("LocalModels.ModelImpl.Levels_tableModelImpl") { initialise(); }

std::unique_ptr<BeanBuilder> Levels_tableModelImpl::GetBuilder() const { return std::make_unique<Levels_table>(); }

int Levels_tableModelImpl::GetBeanKey(const Levels_table& bean) const { return bean.id; }
