#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// UTF-8 as the engine reads it from tables, preferences, widgets and damaged files. Well-formed
// means as the Unicode standard defines it: no overlong forms, no surrogates, nothing past
// U+10FFFF. The checks run eight ASCII bytes per step, as most of the game's text is ASCII.
class Utf8 {
 public:
  static constexpr char32_t kInvalid = 0xFFFFFFFF;

  static bool IsValid(std::string_view text);
  // Byte offset of the first ill-formed sequence, or text.size() when there is none.
  static std::size_t FirstInvalid(std::string_view text);

  // The text of `size` bytes, each ill-formed sequence replaced by U+FFFD (one per maximal
  // subpart, as the Unicode standard recommends), so the result is always well-formed.
  static std::string Decode(const std::uint8_t* bytes, std::size_t size);
  // Decode into `text`, replacing what it held and reusing its storage.
  static void DecodeInto(std::string& text, const std::uint8_t* bytes, std::size_t size);

  // The character starting at `offset` and its length in bytes; kInvalid with length 1 for an
  // ill-formed byte.
  static char32_t DecodeAt(std::string_view text, std::size_t offset, std::size_t& length);
  static void Append(std::string& out, char32_t character);
  // Characters, counting each ill-formed byte as one.
  static std::size_t CountCharacters(std::string_view text);
  // Byte offset of character `index` (text.size() past the end).
  static std::size_t OffsetOfCharacter(std::string_view text, std::size_t index);

  // `text` fit for one log line: control characters (C0, DEL and C1) as JSON escapes (\n, \t,
  // \r, \u001b) and each byte that is not part of well-formed UTF-8 as \xFF, so that text from a
  // damaged file can neither break the line nor reach a terminal as raw bytes.
  static std::string EscapeForLog(std::string_view text);
};

}  // namespace engine
