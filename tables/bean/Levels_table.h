#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tables/LocalBean.h"

// A level: its scene name, the language row of its title, and whether it is shown.
class Levels_table : public LocalBean {
 public:
  static constexpr std::string_view data_file = "Levels_table";

  std::int32_t id = 0;
  std::string notes;
  std::string levelName;
  std::int32_t titleName = 0;
  std::int32_t isShow = 0;

  std::string GetFilename() const override;
  std::unique_ptr<LocalBean> createBean() const override;

 protected:
  bool readImpl() override;
};
