#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tables/LocalBean.h"

// A rider name; the first ten rows are the default player names, the rest the opponents'.
class Names_table : public LocalBean {
 public:
  static constexpr std::string_view data_file = "Names_table";

  std::int32_t id = 0;
  std::string name;

  std::string GetFilename() const override;
  std::unique_ptr<LocalBean> createBean() const override;

 protected:
  bool readImpl() override;
};
