/*
 * Holds one row of texts, one field per language, and names the table file it comes from.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tables/LocalBean.h"

// One text in every language the game ships.
class Language_languagetable : public LocalBean {
 public:
  static constexpr std::string_view data_file = "Language_languagetable";

  // The model indexes rows by this number; when two rows share it, lookup finds the later one.
  std::int32_t id = 0;
  std::string notes;
  std::string english;
  std::string spanish;
  std::string chinesesimplified;
  std::string chinesetraditional;
  std::string japanese;
  std::string french;
  std::string german;
  std::string italian;
  std::string dutch;
  std::string russian;
  std::string arabic;
  std::string korean;

  std::string GetFilename() const override;
  std::unique_ptr<LocalBean> createBean() const override;

 protected:
  bool readImpl() override;
};
