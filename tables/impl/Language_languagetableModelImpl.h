#pragma once

#include <memory>
#include <string>

#include "tables/LocalModel.h"
#include "tables/bean/Language_languagetable.h"

// The Language_languagetable rows by id; loads "LocalModel/Language_languagetable" when made.
class Language_languagetableModelImpl : public LocalModel<Language_languagetable, int> {
 public:
  Language_languagetableModelImpl();

 protected:
  std::unique_ptr<BeanBuilder> GetBuilder() const override;
  int GetBeanKey(const Language_languagetable& bean) const override;
};
