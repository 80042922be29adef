/*
 * Declares a table model looked up by string, so the index hashes and compares text.
 */
#pragma once

#include <memory>
#include <string>

#include "tables/LocalModel.h"
#include "tables/bean/LocalString_LocalString.h"

// The LocalString_LocalString rows by id; loads "LocalModel/LocalString_LocalString" when made.
class LocalString_LocalStringModelImpl : public LocalModel<LocalString_LocalString, std::string> {
 public:
  LocalString_LocalStringModelImpl();

 protected:
  std::unique_ptr<BeanBuilder> GetBuilder() const override;
  // Returned by value, so the index owns its key text separately from the row.
  std::string GetBeanKey(const LocalString_LocalString& bean) const override;
};
