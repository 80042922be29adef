/*
 * Reads a row of two strings, the first being the text key its model finds it by.
 */
#include "tables/bean/LocalString_LocalString.h"

std::string LocalString_LocalString::GetFilename() const { return std::string(data_file); }

std::unique_ptr<LocalBean> LocalString_LocalString::createBean() const { return std::make_unique<LocalString_LocalString>(); }

bool LocalString_LocalString::readImpl() {
  readLocalString(id);
  readLocalString(keys);
  return true;
}
