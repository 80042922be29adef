/*
 * Reads a level row in file order.
 */
#include "tables/bean/Levels_table.h"

std::string Levels_table::GetFilename() const { return std::string(data_file); }

std::unique_ptr<LocalBean> Levels_table::createBean() const { return std::make_unique<Levels_table>(); }

bool Levels_table::readImpl() {
  id = readInt();
  readLocalString(notes);
  readLocalString(levelName);
  // This number's offset varies with the two strings before it, so they must be read first.
  titleName = readInt();
  isShow = readInt();
  return true;
}
