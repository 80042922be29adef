#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 as the tables store it: decoding never fails, it replaces what is broken.
class Utf8 {
 public:
  // The text of `size` bytes, each ill-formed sequence replaced by U+FFFD (one per maximal
  // subpart, as the Unicode standard recommends), so the result is always well-formed.
  static std::string Decode(const std::uint8_t* bytes, std::size_t size);
  // Decode into `text`, replacing what it held and reusing its storage.
  static void DecodeInto(std::string& text, const std::uint8_t* bytes, std::size_t size);
  static bool IsValid(std::string_view text);
  // Byte offset of the first ill-formed sequence, or text.size() when there is none.
  static std::size_t FirstInvalid(std::string_view text);
};
