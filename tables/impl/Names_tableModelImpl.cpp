/*
 * Gives LocalModel its row builder and int key; initialise() waits for this constructor, where
 * virtual calls reach these overrides.
 */
#include "tables/impl/Names_tableModelImpl.h"

Names_tableModelImpl::Names_tableModelImpl() : LocalModel("LocalModels.ModelImpl.Names_tableModelImpl") { initialise(); }

std::unique_ptr<BeanBuilder> Names_tableModelImpl::GetBuilder() const { return std::make_unique<Names_table>(); }

int Names_tableModelImpl::GetBeanKey(const Names_table& bean) const { return bean.id; }
