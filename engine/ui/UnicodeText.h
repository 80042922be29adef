#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The little Unicode the widgets need: stepping through UTF-8 by characters (code points) and
// telling letters and digits of any script from the rest.
class UnicodeText {
 public:
  static constexpr char32_t kInvalid = 0xFFFFFFFF;

  // The character starting at `offset` and its length in bytes; kInvalid with length 1 for an
  // ill-formed byte (overlong forms, surrogates and values past U+10FFFF are ill-formed).
  static char32_t DecodeAt(std::string_view text, std::size_t offset, std::size_t& length);
  static void Append(std::string& out, char32_t character);
  // Characters, counting each ill-formed byte as one.
  static std::size_t CountCharacters(std::string_view text);
  // Byte offset of character `index` (text.size() past the end).
  static std::size_t OffsetOfCharacter(std::string_view text, std::size_t index);

  // Letters (general categories L*), combining marks (M*, so decomposed "e" + U+0308 stays a
  // letter) and decimal digits (Nd) of every script, as of Unicode 14.
  static bool IsLetterOrDigit(char32_t character);
  static bool IsAsciiDigit(char32_t character) { return character >= U'0' && character <= U'9'; }
  static bool IsControl(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
  }
};

}  // namespace engine
