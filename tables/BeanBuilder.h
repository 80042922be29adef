#pragma once

#include <memory>
#include <string>

class LocalBean;

// Makes rows of one table without the caller knowing their class.
class BeanBuilder {
 public:
  virtual ~BeanBuilder() = default;

  // A new, empty row of the implementing class.
  virtual std::unique_ptr<LocalBean> createBean() const = 0;
  // The table's file name under "LocalModel/", e.g. "Names_table".
  virtual std::string GetFilename() const = 0;
};
