/*
 * Scans the text once with a single index, building one record per pass of the outer loop and one
 * field per pass of the inner loop. Finished records are appended to the caller's vector, which is
 * not cleared first, so those before a malformed field remain after a failure.
 */
#include "CsvReader.h"

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

}  // namespace

bool CsvReader::Parse(std::string_view text, std::vector<Record>& records, Error& error) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  int line = 1;
  // Counts "\r\n", "\n" and a lone "\r" as one line break each.
  auto takeLineEnd = [&] {
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    ++i;
    ++line;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;

  while (i < n) {
    if (IsLineEnd(text[i])) {
      takeLineEnd();
      continue;
    }
    Record record;
    record.line = line;
    // Runs again after each comma, even at the end of the text, so "a," gives two fields, the
    // second empty.
    while (true) {
      Field field;
      field.line = line;
      const int column = static_cast<int>(record.fields.size()) + 1;
      if (i < n && text[i] == '"') {
        // An unclosed quote swallows the rest of the text, so the error names the line where it
        // opened.
        const int openLine = line;
        ++i;
        while (true) {
          if (i >= n) {
            error = {openLine, column, "quoted field is never closed"};
            return false;
          }
          const char c = text[i];
          if (c == '"') {
            // A doubled quote stands for one: "a""b" in quotes reads as a"b.
            if (i + 1 < n && text[i + 1] == '"') {
              field.text += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (IsLineEnd(c)) {
            // Keep the break as written; only the line count needs the pair treated as one.
            const std::size_t from = i;
            takeLineEnd();
            field.text.append(text.substr(from, i - from));
            continue;
          }
          field.text += c;
          ++i;
        }
        if (i < n && text[i] != ',' && !IsLineEnd(text[i])) {
          error = {line, column, "text after the closing quote of a quoted field"};
          return false;
        }
      } else {
        const std::size_t from = i;
        while (i < n && text[i] != ',' && !IsLineEnd(text[i])) {
          if (text[i] == '"') {
            error = {line, column, "quote inside an unquoted field (quote the whole field and double the quote)"};
            return false;
          }
          ++i;
        }
        field.text.assign(text.substr(from, i - from));
      }
      record.fields.push_back(std::move(field));
      if (i < n && text[i] == ',') {
        ++i;
        continue;
      }
      // The last record may end without a line break.
      if (i < n) takeLineEnd();
      break;
    }
    records.push_back(std::move(record));
  }
  return true;
}
