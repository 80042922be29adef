/*
 * Binds the translation rows to the generic table model, with their number as the key.
 */
#include "tables/impl/Language_languagetableModelImpl.h"

Language_languagetableModelImpl::Language_languagetableModelImpl() : LocalModel("LocalModels.ModelImpl.Language_languagetableModelImpl") { initialise(); }

// This row only supplies the file name; loaded rows are built inside the model.
std::unique_ptr<BeanBuilder> Language_languagetableModelImpl::GetBuilder() const { return std::make_unique<Language_languagetable>(); }

int Language_languagetableModelImpl::GetBeanKey(const Language_languagetable& bean) const { return bean.id; }
