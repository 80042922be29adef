/*
 * Binds rows with a text key to the generic table model, which loads and indexes them during
 * construction.
 */
#include "tables/impl/LocalString_LocalStringModelImpl.h"

LocalString_LocalStringModelImpl::LocalString_LocalStringModelImpl() : LocalModel("LocalModels.ModelImpl.LocalString_LocalStringModelImpl") { initialise(); }

std::unique_ptr<BeanBuilder> LocalString_LocalStringModelImpl::GetBuilder() const { return std::make_unique<LocalString_LocalString>(); }

// The copy made here is moved into the index.
std::string LocalString_LocalStringModelImpl::GetBeanKey(const LocalString_LocalString& bean) const { return bean.id; }
