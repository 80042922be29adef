#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes records that CsvReader reads back unchanged, quoting only where a field needs it.
class CsvWriter {
 public:
  static void AppendRecord(std::string& out, const std::vector<std::string>& fields);
  static bool NeedsQuotes(std::string_view field);
};
