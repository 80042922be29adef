#pragma once

#include <memory>
#include <string>

#include "tables/LocalModel.h"
#include "tables/bean/Levels_table.h"

// The Levels_table rows by id; loads "LocalModel/Levels_table" when made.
class Levels_tableModelImpl : public LocalModel<Levels_table, int> {
 public:
  Levels_tableModelImpl();

 protected:
  std::unique_ptr<BeanBuilder> GetBuilder() const override;
  int GetBeanKey(const Levels_table& bean) const override;
};
