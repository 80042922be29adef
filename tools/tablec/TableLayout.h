#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The columns of a table: names and the kinds the row reader knows.
class TableLayout {
 public:
  enum class Kind { Short, Bool, Int, Long, Date, Float, Double, String };

  struct Column {
    std::string name;
    Kind kind;
    bool operator==(const Column&) const = default;
  };

  std::vector<Column> columns;

  // "short", "bool", "int", "long", "date", "float", "double", "string".
  static std::string_view KindName(Kind kind);
  static std::optional<Kind> ParseKind(std::string_view name);
  // One header field, "name:kind" (the last colon splits); false with `error` set otherwise.
  static bool ParseColumn(std::string_view field, Column& column, std::string& error);
  // A whole header, "id:int,name:string"; a bare kind names its column "columnN".
  static std::optional<TableLayout> Parse(std::string_view header, std::string& error);
  // The layouts of the game's four tables, by file name ("Names_table"), or nullptr.
  static const TableLayout* Known(std::string_view tableName);
  static std::vector<std::string> KnownNames();

  // "id:int,name:string".
  std::string Header() const;
  bool operator==(const TableLayout&) const = default;
};
