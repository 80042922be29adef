/*
 * Converts between column lists and their "name:kind" text, and holds the fixed layouts of the
 * known tables. Parse splits a header at its commas and leaves named items to ParseColumn, while
 * Header does the reverse. Both directions of the kind names, and the list in error messages, come
 * from one array, so they cannot disagree.
 */
#include "TableLayout.h"

#include <array>
#include <map>
#include <utility>

namespace {

// A new kind needs an entry here and a larger array size, or KindName gives "?" and ParseKind
// rejects it.
constexpr std::array<std::pair<TableLayout::Kind, std::string_view>, 8> kKinds = {{
    {TableLayout::Kind::Short, "short"},
    {TableLayout::Kind::Bool, "bool"},
    {TableLayout::Kind::Int, "int"},
    {TableLayout::Kind::Long, "long"},
    {TableLayout::Kind::Date, "date"},
    {TableLayout::Kind::Float, "float"},
    {TableLayout::Kind::Double, "double"},
    {TableLayout::Kind::String, "string"},
}};

// The game's row classes read exactly these columns in this order.
const std::map<std::string, TableLayout, std::less<>>& KnownLayouts() {
  // Built on first use and unchanged afterwards, so the pointers Known hands out stay valid while
  // the program runs. The std::less<> comparator allows lookup by string_view without making a
  // string.
  static const std::map<std::string, TableLayout, std::less<>> layouts = [] {
    std::map<std::string, TableLayout, std::less<>> made;
    std::string error;
    // These literals must parse, because each result is dereferenced unchecked.
    made["Names_table"] = *TableLayout::Parse("id:int,name:string", error);
    made["Levels_table"] =
        *TableLayout::Parse("id:int,notes:string,levelName:string,titleName:int,isShow:int", error);
    made["LocalString_LocalString"] = *TableLayout::Parse("id:string,keys:string", error);
    made["Language_languagetable"] = *TableLayout::Parse(
        "id:int,notes:string,english:string,spanish:string,chinesesimplified:string,"
        "chinesetraditional:string,japanese:string,french:string,german:string,italian:string,"
        "dutch:string,russian:string,arabic:string,korean:string",
        error);
    return made;
  }();
  return layouts;
}

std::string KindList() {
  std::string list;
  for (const auto& [kind, name] : kKinds) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace

std::string_view TableLayout::KindName(Kind kind) {
  for (const auto& [k, name] : kKinds)
    if (k == kind) return name;
  return "?";
}

// Matches exactly: "Int" or " int" is not a kind.
std::optional<TableLayout::Kind> TableLayout::ParseKind(std::string_view name) {
  for (const auto& [kind, text] : kKinds)
    if (text == name) return kind;
  return std::nullopt;
}

bool TableLayout::ParseColumn(std::string_view field, Column& column, std::string& error) {
  // The last colon splits, so a name may hold colons itself: "a:b:int" is column "a:b" of kind
  // int.
  const auto colon = field.rfind(':');
  if (colon == std::string_view::npos) {
    error = "header field \"" + std::string(field) + "\" is not name:kind";
    return false;
  }
  const std::string_view name = field.substr(0, colon);
  const std::string_view kindName = field.substr(colon + 1);
  if (name.empty()) {
    error = "header field \"" + std::string(field) + "\" has no column name";
    return false;
  }
  const auto kind = ParseKind(kindName);
  if (!kind) {
    error = "unknown kind \"" + std::string(kindName) + "\" (kinds: " + KindList() + ")";
    return false;
  }
  column = {std::string(name), *kind};
  return true;
}

std::optional<TableLayout> TableLayout::Parse(std::string_view header, std::string& error) {
  TableLayout layout;
  std::size_t start = 0;
  // The `<=` lets an empty last item through to be rejected: "id:int," leaves `start` at the end,
  // and the empty item fails as an unknown kind. An empty header fails the same way.
  while (start <= header.size()) {
    const auto comma = header.find(',', start);
    const std::string_view item = header.substr(start, comma == std::string_view::npos ? header.npos : comma - start);
    Column column;
    if (item.find(':') == std::string_view::npos) {
      const auto kind = ParseKind(item);
      if (!kind) {
        error = "unknown kind \"" + std::string(item) + "\" (kinds: " + KindList() + ")";
        return std::nullopt;
      }
      // Numbered by position, not by how many lack a name: "id:int,short" names the second column
      // "column2".
      column = {"column" + std::to_string(layout.columns.size() + 1), *kind};
    } else if (!ParseColumn(item, column, error)) {
      return std::nullopt;
    }
    layout.columns.push_back(std::move(column));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return layout;
}

const TableLayout* TableLayout::Known(std::string_view tableName) {
  const auto& layouts = KnownLayouts();
  auto found = layouts.find(tableName);
  return found == layouts.end() ? nullptr : &found->second;
}

std::vector<std::string> TableLayout::KnownNames() {
  std::vector<std::string> names;
  // The map is ordered, so the names come out sorted.
  for (const auto& [name, layout] : KnownLayouts()) names.push_back(name);
  return names;
}

// Bare kinds come out with their generated names, so "int" is shown as "column1:int".
std::string TableLayout::Header() const {
  std::string header;
  for (const Column& column : columns)
    header += (header.empty() ? "" : ",") + column.name + ":" + std::string(KindName(column.kind));
  return header;
}
