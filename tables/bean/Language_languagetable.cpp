/*
 * Reads one row of translations: a number followed by thirteen strings.
 */
#include "tables/bean/Language_languagetable.h"

std::string Language_languagetable::GetFilename() const { return std::string(data_file); }

std::unique_ptr<LocalBean> Language_languagetable::createBean() const { return std::make_unique<Language_languagetable>(); }

bool Language_languagetable::readImpl() {
  // Nothing in the data names a column, so this order must match the file; swapping two strings
  // would mix up languages without any error.
  id = readInt();
  readLocalString(notes);
  readLocalString(english);
  readLocalString(spanish);
  readLocalString(chinesesimplified);
  readLocalString(chinesetraditional);
  readLocalString(japanese);
  readLocalString(french);
  readLocalString(german);
  readLocalString(italian);
  readLocalString(dutch);
  readLocalString(russian);
  readLocalString(arabic);
  readLocalString(korean);
  return true;
}
