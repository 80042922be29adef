/*
 * Turns one record of a table file into a row's fields. readFromBytes resets the cursor, reads the
 * length field and calls the row's readImpl, whose column reads move the same cursor forward. A
 * read past the end sets a flag that lasts until the next readFromBytes, so readImpl need not
 * check its columns one by one.
 */
#include "tables/LocalBean.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/core/Utf8.h"

int LocalBean::readFromBytes(const std::shared_ptr<const Bytes>& raws, int startPos) {
  // Sharing ownership keeps the raw pointer taken from the buffer valid while the row holds it.
  m_raws = raws;
  m_data = raws ? raws->data() : nullptr;
  // Positions are 32-bit; a file beyond 2 GiB is read only up to there.
  m_size = raws ? static_cast<int>(std::min<std::size_t>(raws->size(), INT_MAX)) : 0;
  m_pastEnd = false;
  m_messageLength = 0;
  if (startPos < 0 || startPos > m_size) {
    m_position = m_size;
    m_pastEnd = true;
    return -1;
  }
  m_position = startPos;
  m_messageLength = readShort();
  if (m_pastEnd) return -1;
  const bool good = readImpl();
  // For example, a row at byte 4 with a 4-byte number and a three-letter ASCII string ends at 4 +
  // 2 + 4 + 5 = 15, which is returned as the next start.
  return good && !m_pastEnd ? m_position : -1;
}

void LocalBean::readBytes(std::uint8_t* datas, int buffLength) {
  if (buffLength < 1) return;
  const std::uint8_t* at = take(buffLength);
  if (at) std::memcpy(datas, at, static_cast<std::size_t>(buffLength));
  else std::memset(datas, 0, static_cast<std::size_t>(buffLength));
}

LocalBean::DateTime LocalBean::readDate() {
  const int at = m_position;
  const std::int64_t ms = readLong();
  // Outside this range the tick count would leave the calendar, and beyond about 9.2e14 ms it
  // would overflow 64 bits.
  if (ms < kMinDateMs || ms > kMaxDateMs) {
    engine::Log::Info("get date ecode error " + std::to_string(ms) + " ms at byte " + std::to_string(at) +
                      " lies outside the years 1 to 9999");
    return DateTime{};
  }
  return DateTime{std::chrono::milliseconds{ms}};
}

std::string LocalBean::readLocalString() {
  std::string text;
  readLocalString(text);
  return text;
}

void LocalBean::readLocalString(std::string& into) {
  into.clear();
  const int at = m_position;
  const int length = readShort();
  if (m_pastEnd) return;  // the length field itself is cut off; the model reports the record
  if (length < 2) {
    engine::Log::Info("get string ecode error length " + std::to_string(length) + " at byte " +
                      std::to_string(at) + " is below 2");
    return;
  }
  // The length includes its own two bytes: 5 means three bytes of text, and 2 is a valid empty
  // string.
  const int textBytes = length - 2;
  const std::uint8_t* text = take(textBytes);
  if (!text) {
    engine::Log::Info("get string ecode error " + std::to_string(textBytes) + " bytes of text at byte " +
                      std::to_string(at + 2) + " run past the end of the data (" + std::to_string(m_size) +
                      " bytes)");
    return;
  }
  engine::Utf8::DecodeInto(into, text, static_cast<std::size_t>(textBytes));
}
