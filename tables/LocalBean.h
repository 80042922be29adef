#pragma once

#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/BeanBuilder.h"

// One row of a table file. The file is a big-endian record count followed by records, each a
// 16-bit length field and the row's columns back to back; a row reads its columns in order
// (readImpl) and reports where the next record begins. Every read is bounds-checked: a column
// that runs past the end of the data reads as zero (or empty), leaves the position at the end,
// and makes readFromBytes report the record as failed.
class LocalBean : public BeanBuilder {
 public:
  // Milliseconds since 1970-01-01 00:00:00, no time zone; always within the years 1 to 9999.
  using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;
  using Bytes = std::vector<std::uint8_t>;

  // Date-time ticks (100 ns counted from 0001-01-01 00:00:00) of 1970-01-01, and ticks per ms.
  static constexpr std::int64_t t19700101 = 621355968000000000;
  static constexpr std::int32_t time_factor = 10000;
  // Last tick of 9999-12-31: the dates that readDate accepts end there.
  static constexpr std::int64_t kMaxTicks = 3155378975999999999;
  static constexpr std::int64_t kMinDateMs = -t19700101 / time_factor;
  static constexpr std::int64_t kMaxDateMs = (kMaxTicks - t19700101) / time_factor;

  ~LocalBean() override = default;

  // Reads the record at `startPos` of the file's bytes, which the row keeps (shared, not copied).
  // Returns the position right after the record, or -1 when the row reports failure or the
  // record runs past the end of the data.
  int readFromBytes(const std::shared_ptr<const Bytes>& raws, int startPos);
  // The record length field of the last record read; never used to find the next record.
  std::int16_t getLength() const { return m_messageLength; }
  // Whether the last readFromBytes ran past the end of the data (a damaged or truncated file).
  bool RanPastEnd() const { return m_pastEnd; }

 protected:
  LocalBean() = default;
  LocalBean(const LocalBean&) = default;
  LocalBean& operator=(const LocalBean&) = default;
  LocalBean(LocalBean&&) = default;
  LocalBean& operator=(LocalBean&&) = default;

  // Reads the row's columns in order; false means the row is bad.
  virtual bool readImpl() = 0;

  // Copies `buffLength` bytes to `datas`; past the end of the data it copies nothing and
  // zero-fills `datas` instead.
  void readBytes(std::uint8_t* datas, int buffLength);
  // The fixed-width reads are inline: a row calls them once per column.
  std::int16_t readShort() { return static_cast<std::int16_t>(readBigEndian(2)); }
  // Stored as a 16-bit integer; true exactly when it is 1.
  bool readBool() { return readShort() == 1; }
  std::int32_t readInt() { return static_cast<std::int32_t>(readBigEndian(4)); }
  std::int64_t readLong() { return static_cast<std::int64_t>(readBigEndian(8)); }
  // A value outside the years 1 to 9999 is no date: logged, and read as 1970-01-01.
  DateTime readDate();
  float readFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(4))); }
  double readDouble() { return std::bit_cast<double>(readBigEndian(8)); }
  // A 16-bit length that counts itself, then UTF-8 text. A damaged string reads as empty with an
  // information line in the log; reading goes on with the next column.
  std::string readLocalString();
  // The same read straight into a row's column, sparing the temporary.
  void readLocalString(std::string& into);
  std::string readCommonString() { return readLocalString(); }
  std::string toCommonString(const std::string& key) const { return key; }

  int position() const { return m_position; }

 private:
  // The next `width` bytes, or nullptr (and the position moved to the end) when they run past it.
  const std::uint8_t* take(int width) {
    if (m_size - m_position < width) {
      markPastEnd();
      return nullptr;
    }
    const std::uint8_t* at = m_data + m_position;
    m_position += width;
    return at;
  }
  std::uint64_t readBigEndian(int width) {
    const std::uint8_t* at = take(width);
    if (!at) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | at[i];
    return value;
  }
  void markPastEnd() {
    m_position = m_size;
    m_pastEnd = true;
  }

  std::shared_ptr<const Bytes> m_raws;
  // Cached from m_raws so that column reads need no indirection.
  const std::uint8_t* m_data = nullptr;
  int m_size = 0;
  int m_position = 0;
  std::int16_t m_messageLength = 0;
  bool m_pastEnd = false;
};
