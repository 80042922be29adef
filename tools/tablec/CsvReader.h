#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comma-separated values as spreadsheets write them: fields may be quoted, a quoted field may
// hold commas, line breaks and doubled quotes. Blank lines are skipped; a leading UTF-8 byte
// order mark is ignored.
class CsvReader {
 public:
  struct Field {
    std::string text;
    int line = 0;  // where the field starts, from 1
  };
  struct Record {
    std::vector<Field> fields;
    int line = 0;
  };
  struct Error {
    int line = 0;
    int column = 0;  // field number, from 1
    std::string message;
  };

  // False with `error` set at the first malformed field.
  static bool Parse(std::string_view text, std::vector<Record>& records, Error& error);
};
