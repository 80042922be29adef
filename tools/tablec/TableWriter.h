#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Builds a table file: a big-endian record count, then records of a 16-bit length field and the
// columns. The length field holds the record's size counting its own two bytes, saturated at
// 32767; the reader never relies on it.
class TableWriter {
 public:
  // The longest text a string column can hold, in bytes of UTF-8.
  static constexpr std::size_t kMaxStringBytes = 32765;

  TableWriter();

  void BeginRecord();
  void EndRecord();

  void WriteShort(std::int16_t value);
  void WriteBool(bool value);
  void WriteInt(std::int32_t value);
  void WriteLong(std::int64_t value);
  void WriteFloat(float value);
  void WriteDouble(double value);
  // Milliseconds since 1970-01-01.
  void WriteDate(std::int64_t milliseconds);
  // At most kMaxStringBytes; the caller checks.
  void WriteString(std::string_view text);

  // The finished file with the number of records written.
  std::vector<std::uint8_t> Finish();
  std::int64_t RecordCount() const { return m_count; }

 private:
  void WriteBigEndian(std::uint64_t value, int width);

  std::vector<std::uint8_t> m_bytes;
  std::size_t m_recordStart = 0;
  std::int64_t m_count = 0;
};
