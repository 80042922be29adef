/*
 * Reads a number and a string, at least 8 bytes with the length field.
 */
#include "tables/bean/Names_table.h"

std::string Names_table::GetFilename() const { return std::string(data_file); }

std::unique_ptr<LocalBean> Names_table::createBean() const { return std::make_unique<Names_table>(); }

bool Names_table::readImpl() {
  id = readInt();
  readLocalString(name);
  return true;
}
