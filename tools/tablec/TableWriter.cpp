/*
 * Appends big-endian values to one byte buffer that starts with a four-byte record count. Each
 * record's values go between BeginRecord, which reserves a length, and EndRecord, which fills it
 * in; Finish writes the count last.
 */
#include "TableWriter.h"

#include <algorithm>
#include <bit>
#include <cassert>

TableWriter::TableWriter() : m_bytes(4, 0) {}

void TableWriter::WriteBigEndian(std::uint64_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void TableWriter::BeginRecord() {
  m_recordStart = m_bytes.size();
  WriteBigEndian(0, 2);
}

void TableWriter::EndRecord() {
  // The length includes its own two bytes, so a record of one int stores 6. Longer records store
  // 32767, the largest signed short.
  const std::size_t length = std::min<std::size_t>(m_bytes.size() - m_recordStart, 32767);
  m_bytes[m_recordStart] = static_cast<std::uint8_t>(length >> 8);
  m_bytes[m_recordStart + 1] = static_cast<std::uint8_t>(length);
  ++m_count;
}

void TableWriter::WriteShort(std::int16_t value) { WriteBigEndian(static_cast<std::uint16_t>(value), 2); }

// A bool takes two bytes, like a short.
void TableWriter::WriteBool(bool value) { WriteShort(value ? 1 : 0); }

void TableWriter::WriteInt(std::int32_t value) { WriteBigEndian(static_cast<std::uint32_t>(value), 4); }

void TableWriter::WriteLong(std::int64_t value) { WriteBigEndian(static_cast<std::uint64_t>(value), 8); }

void TableWriter::WriteFloat(float value) { WriteBigEndian(std::bit_cast<std::uint32_t>(value), 4); }

void TableWriter::WriteDouble(double value) { WriteBigEndian(std::bit_cast<std::uint64_t>(value), 8); }

void TableWriter::WriteDate(std::int64_t milliseconds) { WriteLong(milliseconds); }

void TableWriter::WriteString(std::string_view text) {
  assert(text.size() <= kMaxStringBytes);
  // The prefix counts itself too: "abc" stores 5.
  WriteShort(static_cast<std::int16_t>(text.size() + 2));
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> TableWriter::Finish() {
  const auto count = static_cast<std::uint32_t>(m_count);
  for (int i = 0; i < 4; ++i) m_bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (24 - 8 * i));
  return m_bytes;
}
