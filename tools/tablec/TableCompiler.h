#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Compiles a designer CSV into a table file. The header row names the columns and their kinds
// ("id:int,name:string"); every other row is one record. A CSV named after one of the game's
// tables must have that table's header.
class TableCompiler {
 public:
  // On failure `error` reads "FILE:LINE: column C (NAME): what is wrong".
  static bool Compile(std::string_view csv, const std::string& fileName, std::vector<std::uint8_t>& table,
                      std::string& error);
};
