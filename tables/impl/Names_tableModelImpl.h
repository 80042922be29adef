#pragma once

#include <memory>
#include <string>

#include "tables/LocalModel.h"
#include "tables/bean/Names_table.h"

// The Names_table rows by id; loads "LocalModel/Names_table" when made.
class Names_tableModelImpl : public LocalModel<Names_table, int> {
 public:
  Names_tableModelImpl();

 protected:
  std::unique_ptr<BeanBuilder> GetBuilder() const override;
  int GetBeanKey(const Names_table& bean) const override;
};
