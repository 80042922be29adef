#include "engine/core/Utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Where the run of ASCII bytes starting at `i` (below `size`) ends. Eight bytes per step; the
// last step reads the final eight bytes, overlapping bytes already checked, and ignores those
// before `i`.
std::size_t SkipAscii(const std::uint8_t* s, std::size_t size, std::size_t i) {
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= 8) {
      for (;;) {
        const std::size_t at = std::min(i, size - 8);
        std::uint64_t word;
        std::memcpy(&word, s + at, 8);
        const std::uint64_t high = word & kHighBits & (~std::uint64_t{0} << ((i - at) * 8));
        if (high) return at + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        if (at + 8 >= size) return size;
        i = at + 8;
      }
    }
  }
  while (i < size && s[i] < 0x80) ++i;
  return i;
}

// Length of the well-formed sequence at `i`, or 0 with `subpart` set to how many bytes form the
// maximal subpart that one replacement character stands for.
std::size_t SequenceAt(const std::uint8_t* s, std::size_t size, std::size_t i, std::size_t& subpart) {
  const std::uint8_t lead = s[i];
  subpart = 1;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;        // no overlong forms
    else if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= size) return 0;
    const std::uint8_t b = s[i + k];
    const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return 0;
    subpart = k + 1;
  }
  return length;
}

const std::uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

std::size_t Utf8::FirstInvalid(std::string_view text) {
  const std::uint8_t* s = Bytes(text);
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t lead = s[i];
    if (lead < 0x80) {
      i = SkipAscii(s, size, i);
      continue;
    }
    // Accented Latin, Greek and Cyrillic letters are two bytes: settle them without the general case.
    if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && (s[i + 1] & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    std::size_t subpart = 1;
    const std::size_t length = SequenceAt(s, size, i, subpart);
    if (length == 0) return i;
    i += length;
  }
  return size;
}

bool Utf8::IsValid(std::string_view text) { return FirstInvalid(text) == text.size(); }

std::string Utf8::Decode(const std::uint8_t* bytes, std::size_t size) {
  std::string text;
  DecodeInto(text, bytes, size);
  return text;
}

void Utf8::DecodeInto(std::string& text, const std::uint8_t* bytes, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(bytes), size);
  // Text is valid nearly always: check it in one pass and copy it in one piece.
  std::size_t i = FirstInvalid(all);
  if (i == size) {
    text.assign(all);
    return;
  }
  // One reservation: each byte left is at worst replaced by the three bytes of U+FFFD.
  text.clear();
  text.reserve(i + 3 * (size - i));
  text.append(all.substr(0, i));
  while (i < size) {
    std::size_t subpart = 1;
    const std::size_t length = SequenceAt(bytes, size, i, subpart);
    if (length > 0) {
      text.append(all.substr(i, length));
      i += length;
    } else {
      text.append(kReplacement);
      i += subpart;
    }
  }
}

char32_t Utf8::DecodeAt(std::string_view text, std::size_t offset, std::size_t& length) {
  std::size_t subpart = 1;
  length = SequenceAt(Bytes(text), text.size(), offset, subpart);
  if (length == 0) {
    length = 1;
    return kInvalid;
  }
  const std::uint8_t* s = Bytes(text) + offset;
  static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t value = s[0] & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (s[k] & 0x3F);
  return value;
}

void Utf8::Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t Utf8::CountCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0, length = 0; offset < text.size(); offset += length, ++count) DecodeAt(text, offset, length);
  return count;
}

std::size_t Utf8::OffsetOfCharacter(std::string_view text, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t length = 0; index > 0 && offset < text.size(); --index, offset += length) DecodeAt(text, offset, length);
  return offset;
}

std::string Utf8::EscapeForLog(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  static constexpr char kUpperHex[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(text.size());
  for (std::size_t offset = 0, length = 0; offset < text.size(); offset += length) {
    const char32_t c = DecodeAt(text, offset, length);
    if (c == kInvalid) {
      const auto byte = static_cast<std::uint8_t>(text[offset]);
      line += "\\x";
      line += kUpperHex[byte >> 4];
      line += kUpperHex[byte & 0xf];
    } else if (c == U'\n') {
      line += "\\n";
    } else if (c == U'\t') {
      line += "\\t";
    } else if (c == U'\r') {
      line += "\\r";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      line += "\\u00";
      line += kHex[c >> 4];
      line += kHex[c & 0xf];
    } else {
      line.append(text.substr(offset, length));
    }
  }
  return line;
}

}  // namespace engine
