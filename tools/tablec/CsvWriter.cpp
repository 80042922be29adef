#include "CsvWriter.h"

bool CsvWriter::NeedsQuotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void CsvWriter::AppendRecord(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& field = fields[i];
    // A record of one empty field would be a blank line, which readers skip.
    if (NeedsQuotes(field) || (fields.size() == 1 && field.empty())) {
      out += '"';
      for (char c : field) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    } else {
      out += field;
    }
  }
  out += '\n';
}
