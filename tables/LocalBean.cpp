#include "tables/LocalBean.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "engine/log/Log.h"
#include "tables/Utf8.h"

int LocalBean::readFromBytes(const std::shared_ptr<const Bytes>& raws, int startPos) {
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
  return good && !m_pastEnd ? m_position : -1;
}

void LocalBean::markPastEnd() {
  m_position = m_size;
  m_pastEnd = true;
}

const std::uint8_t* LocalBean::take(int width) {
  if (m_size - m_position < width) {
    markPastEnd();
    return nullptr;
  }
  const std::uint8_t* at = m_data + m_position;
  m_position += width;
  return at;
}

std::uint64_t LocalBean::readBigEndian(int width) {
  const std::uint8_t* at = take(width);
  if (!at) return 0;
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | at[i];
  return value;
}

void LocalBean::readBytes(std::uint8_t* datas, int buffLength) {
  if (buffLength < 1) return;
  const std::uint8_t* at = take(buffLength);
  if (at) std::memcpy(datas, at, static_cast<std::size_t>(buffLength));
  else std::memset(datas, 0, static_cast<std::size_t>(buffLength));
}

std::int16_t LocalBean::readShort() { return static_cast<std::int16_t>(readBigEndian(2)); }

bool LocalBean::readBool() { return readShort() == 1; }

std::int32_t LocalBean::readInt() { return static_cast<std::int32_t>(readBigEndian(4)); }

std::int64_t LocalBean::readLong() { return static_cast<std::int64_t>(readBigEndian(8)); }

float LocalBean::readFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(4))); }

double LocalBean::readDouble() { return std::bit_cast<double>(readBigEndian(8)); }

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
  const int at = m_position;
  const int length = readShort();
  if (m_pastEnd) return {};  // the length field itself is cut off; the model reports the record
  if (length < 2) {
    engine::Log::Info("get string ecode error length " + std::to_string(length) + " at byte " +
                      std::to_string(at) + " is below 2");
    return {};
  }
  const int textBytes = length - 2;
  const std::uint8_t* text = take(textBytes);
  if (!text) {
    engine::Log::Info("get string ecode error " + std::to_string(textBytes) + " bytes of text at byte " +
                      std::to_string(at + 2) + " run past the end of the data (" + std::to_string(m_size) +
                      " bytes)");
    return {};
  }
  return Utf8::Decode(text, static_cast<std::size_t>(textBytes));
}
