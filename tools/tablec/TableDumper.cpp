/*
 * Decodes a table by reading its record count and then one row after another, each starting where
 * the last ended, and writes them as CSV below a header built from the layout. Damage stops the
 * loop but keeps the rows already written.
 */
#include "TableDumper.h"

#include "CsvWriter.h"
#include "KindRow.h"

TableDumper::Result TableDumper::Dump(const std::shared_ptr<const std::vector<std::uint8_t>>& table,
                                      const TableLayout& layout, const std::string& fileName) {
  Result result;
  std::vector<std::string> header;
  for (const TableLayout::Column& column : layout.columns)
    header.push_back(column.name + ":" + std::string(TableLayout::KindName(column.kind)));
  CsvWriter::AppendRecord(result.csv, header);

  const std::vector<std::uint8_t>& bytes = *table;
  if (bytes.size() < 4) {
    result.error = fileName + ": the record count runs past the end of the data (" + std::to_string(bytes.size()) +
                   " bytes)";
    return result;
  }
  // The count is big-endian: 00 00 01 02 is 258. The shifts are done unsigned, so a set top bit
  // shows up as a negative count.
  const auto count = static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
  if (count < 0) {
    result.error = fileName + ": negative record count " + std::to_string(count);
    return result;
  }
  KindRow row(&layout);
  int pos = 4;
  for (std::int32_t r = 0; r < count; ++r) {
    // Gives the position of the next row, or a negative number when this one does not fit.
    const int next = row.readFromBytes(table, pos);
    if (next < 0) {
      result.error = fileName + ": row " + std::to_string(r + 1) + " of " + std::to_string(count) + " at byte " +
                     std::to_string(pos) + " runs past the end of the data (" + std::to_string(bytes.size()) +
                     " bytes)";
      return result;
    }
    CsvWriter::AppendRecord(result.csv, row.fields);
    pos = next;
  }
  // Leftover bytes only warn, since every counted row was read.
  if (static_cast<std::size_t>(pos) < bytes.size())
    result.warning = fileName + ": " + std::to_string(bytes.size() - static_cast<std::size_t>(pos)) +
                     " bytes follow the last record; does the layout " + layout.Header() + " fit this table?";
  return result;
}
