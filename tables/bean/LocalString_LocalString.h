/*
 * Holds a row identified by text instead of a number.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tables/LocalBean.h"

// A text id and its keys.
class LocalString_LocalString : public LocalBean {
 public:
  static constexpr std::string_view data_file = "LocalString_LocalString";

  // Must match a lookup key exactly, including upper and lower case.
  std::string id;
  std::string keys;

  std::string GetFilename() const override;
  std::unique_ptr<LocalBean> createBean() const override;

 protected:
  bool readImpl() override;
};
