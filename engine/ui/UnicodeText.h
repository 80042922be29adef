#pragma once

namespace engine {

// The character classes the widgets need: letters and digits of any script, combining marks,
// controls. Stepping through UTF-8 is engine/core/Utf8.
class UnicodeText {
 public:
  // Letters (general categories L*), combining marks (M*, so decomposed "e" + U+0308 stays a
  // letter) and decimal digits (Nd) of every script, as of Unicode 14.
  static bool IsLetterOrDigit(char32_t character);
  // Combining marks (Mn, Mc, Me), as of Unicode 14: they belong to the character before them.
  static bool IsCombiningMark(char32_t character);
  static bool IsAsciiDigit(char32_t character) { return character >= U'0' && character <= U'9'; }
  static bool IsControl(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
  }
};

}  // namespace engine
