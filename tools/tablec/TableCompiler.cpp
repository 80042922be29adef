/*
 * Compiles CSV text in one pass: CsvReader splits it into records, the first becomes a
 * TableLayout, and the rest are parsed by column kind and appended to a TableWriter. The header is
 * checked in full before a row is written, since its width and kinds drive the row loop. Work
 * stops at the first problem, with a message that gives its place, and the caller's table is
 * assigned only when every row has succeeded.
 */
#include "TableCompiler.h"

#include <filesystem>
#include <limits>
#include <set>

#include "CsvReader.h"
#include "TableLayout.h"
#include "TableWriter.h"
#include "ValueText.h"
#include "engine/core/Utf8.h"

namespace {

// Builds the prefix of a message, such as "Names_table.csv:3: column 2 (name): "; an empty column
// name drops the parentheses.
std::string At(const std::string& fileName, int line, int column, const std::string& columnName) {
  std::string where = fileName + ":" + std::to_string(line) + ": column " + std::to_string(column);
  if (!columnName.empty()) where += " (" + columnName + ")";
  return where + ": ";
}

bool CheckUtf8(std::string_view text, std::string& error) {
  const std::size_t bad = engine::Utf8::FirstInvalid(text);
  // An offset equal to the size means no bad byte was found; otherwise it counts from 0, so the
  // message adds 1.
  if (bad == text.size()) return true;
  error = "text is not valid UTF-8 (byte " + std::to_string(bad + 1) + " of the field)";
  return false;
}

// Parses before writing, so a value that fails adds no bytes. The error carries no position;
// Compile puts that in front.
bool WriteValue(TableWriter& writer, TableLayout::Kind kind, const std::string& text, std::string& error) {
  using Kind = TableLayout::Kind;
  switch (kind) {
    case Kind::Short: {
      std::int16_t value = 0;
      if (!ValueText::ParseShort(text, value, error)) return false;
      writer.WriteShort(value);
      return true;
    }
    case Kind::Bool: {
      bool value = false;
      if (!ValueText::ParseBool(text, value, error)) return false;
      writer.WriteBool(value);
      return true;
    }
    case Kind::Int: {
      std::int32_t value = 0;
      if (!ValueText::ParseInt(text, value, error)) return false;
      writer.WriteInt(value);
      return true;
    }
    case Kind::Long: {
      std::int64_t value = 0;
      if (!ValueText::ParseLong(text, value, error)) return false;
      writer.WriteLong(value);
      return true;
    }
    case Kind::Date: {
      ValueText::DateTime value;
      if (!ValueText::ParseDate(text, value, error)) return false;
      writer.WriteDate(value.time_since_epoch().count());
      return true;
    }
    case Kind::Float: {
      float value = 0;
      if (!ValueText::ParseFloat(text, value, error)) return false;
      writer.WriteFloat(value);
      return true;
    }
    case Kind::Double: {
      double value = 0;
      if (!ValueText::ParseDouble(text, value, error)) return false;
      writer.WriteDouble(value);
      return true;
    }
    case Kind::String: {
      if (!CheckUtf8(text, error)) return false;
      // Has to be checked here, because WriteString merely asserts the limit and its length prefix
      // is 16 bits wide.
      if (text.size() > TableWriter::kMaxStringBytes) {
        error = "text of " + std::to_string(text.size()) + " bytes is longer than the " +
                std::to_string(TableWriter::kMaxStringBytes) + " bytes of UTF-8 a string can hold";
        return false;
      }
      writer.WriteString(text);
      return true;
    }
  }
  // Reached only by a value outside the enum, as every listed kind returns above.
  error = "unknown kind";
  return false;
}

}  // namespace

bool TableCompiler::Compile(std::string_view csv, const std::string& fileName, std::vector<std::uint8_t>& table,
                            std::string& error) {
  std::vector<CsvReader::Record> records;
  CsvReader::Error csvError;
  if (!CsvReader::Parse(csv, records, csvError)) {
    error = At(fileName, csvError.line, csvError.column, "") + csvError.message;
    return false;
  }
  if (records.empty()) {
    error = fileName + ":1: no header row (it names the columns, e.g. id:int,name:string)";
    return false;
  }

  TableLayout layout;
  std::set<std::string, std::less<>> names;
  const CsvReader::Record& header = records.front();
  for (std::size_t c = 0; c < header.fields.size(); ++c) {
    const CsvReader::Field& field = header.fields[c];
    TableLayout::Column column;
    std::string message;
    // UTF-8 comes first because the messages of ParseColumn quote the field's text.
    if (!CheckUtf8(field.text, message) || !TableLayout::ParseColumn(field.text, column, message)) {
      error = At(fileName, field.line, static_cast<int>(c) + 1, "") + message;
      return false;
    }
    // The comparison is exact, so "id" and "ID" count as different columns.
    if (!names.insert(column.name).second) {
      error = At(fileName, field.line, static_cast<int>(c) + 1, column.name) + "a second column of that name";
      return false;
    }
    layout.columns.push_back(std::move(column));
  }

  // The game's row classes read a fixed layout; a CSV that drifts from it would load as garbage.
  const std::string tableName = std::filesystem::path(fileName).stem().string();
  // Names, kinds and order must all match. A file name that is not a known table may have any
  // header.
  if (const TableLayout* known = TableLayout::Known(tableName); known && !(*known == layout)) {
    error = fileName + ":" + std::to_string(header.line) + ": the header of " + tableName + " must be " +
            known->Header() + " (found " + layout.Header() + ")";
    return false;
  }

  const std::size_t width = layout.columns.size();
  // The header is not a row, and the count is stored as a signed 32-bit number.
  if (records.size() - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    error = fileName + ": more rows than a table file can count";
    return false;
  }
  TableWriter writer;
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvReader::Record& record = records[r];
    if (record.fields.size() != width) {
      // Points at the first missing or first extra field. With a width of 3, a row of 2 fields
      // reports column 3 by name; a row of 5 reports column 4 without a name, on the line where
      // that field starts, which can be later than the record's own.
      const std::size_t column = std::min(record.fields.size(), width) + 1;
      const int line = record.fields.size() > width ? record.fields[width].line : record.line;
      error = At(fileName, line, static_cast<int>(column),
                 column <= width ? layout.columns[column - 1].name : std::string()) +
              std::to_string(record.fields.size()) + " fields where the header has " + std::to_string(width);
      return false;
    }
    writer.BeginRecord();
    for (std::size_t c = 0; c < width; ++c) {
      const TableLayout::Column& column = layout.columns[c];
      std::string message;
      if (!WriteValue(writer, column.kind, record.fields[c].text, message)) {
        error = At(fileName, record.fields[c].line, static_cast<int>(c) + 1,
                   column.name + ":" + std::string(TableLayout::KindName(column.kind))) +
                message;
        return false;
      }
    }
    writer.EndRecord();
  }
  // A CSV with just a header gives a table of four zero bytes, the record count.
  table = writer.Finish();
  return true;
}
