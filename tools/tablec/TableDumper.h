#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TableLayout.h"

// Turns a table file back into the designers' CSV, reading it as the game does.
class TableDumper {
 public:
  struct Result {
    std::string csv;      // the header and every row read completely
    std::string error;    // set when the file is damaged; csv then holds the rows before the damage
    std::string warning;  // e.g. bytes after the last record (a layout that does not fit the file)
  };

  static Result Dump(const std::shared_ptr<const std::vector<std::uint8_t>>& table, const TableLayout& layout,
                     const std::string& fileName);
};
