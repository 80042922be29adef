#include "engine/core/Utf8.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::Utf8;

// The definition of well-formed UTF-8, written the long way: decode, then reject overlong forms,
// surrogates and code points past U+10FFFF.
bool ReferenceIsValid(const std::vector<std::uint8_t>& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = s[i];
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) n = 1, cp = b;
    else if ((b & 0xE0) == 0xC0) n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0) n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0) n = 4, cp = b & 0x07;
    else return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

std::string Text(const std::vector<std::uint8_t>& s) { return std::string(s.begin(), s.end()); }

// Every sequence of up to three bytes, plus every four-byte sequence with a lead byte of F0..F4
// and ASCII-or-continuation tails: the decoder must agree with the definition, keep valid text
// as it is, and always produce valid text.
TEST(Utf8, AgreesWithTheDefinitionOnEveryShortSequence) {
  std::vector<std::uint8_t> s;
  auto check = [&] {
    const bool valid = ReferenceIsValid(s);
    ASSERT_EQ(Utf8::IsValid(Text(s)), valid) << ::testing::PrintToString(s);
    const std::string decoded = Utf8::Decode(s.data(), s.size());
    if (valid) ASSERT_EQ(decoded, Text(s));
    else ASSERT_TRUE(ReferenceIsValid(std::vector<std::uint8_t>(decoded.begin(), decoded.end())));
    // Stepping by characters meets an ill-formed byte exactly when the text is not valid, and
    // encoding the characters again gives back the text.
    const std::string text = Text(s);
    bool stepped = true;
    std::string encoded;
    for (std::size_t offset = 0, length = 0; offset < text.size(); offset += length) {
      const char32_t c = Utf8::DecodeAt(text, offset, length);
      if (c == Utf8::kInvalid) {
        stepped = false;
      } else {
        Utf8::Append(encoded, c);
      }
    }
    ASSERT_EQ(stepped, valid) << ::testing::PrintToString(s);
    if (valid) {
      ASSERT_EQ(encoded, text);
    }
  };
  for (int a = 0; a < 256; ++a) {
    s = {std::uint8_t(a)};
    check();
    for (int b = 0; b < 256; ++b) {
      s = {std::uint8_t(a), std::uint8_t(b)};
      check();
      // After an ASCII lead the rest is the two-byte case again.
      for (int c = 0; a >= 0x80 && c < 256; ++c) {
        s = {std::uint8_t(a), std::uint8_t(b), std::uint8_t(c)};
        check();
      }
    }
  }
  for (int a = 0xF0; a <= 0xF4; ++a)
    for (int b = 0x7F; b <= 0xC0; ++b)
      for (int c = 0x7F; c <= 0xC0; ++c)
        for (int d = 0x7F; d <= 0xC0; ++d) {
          s = {std::uint8_t(a), std::uint8_t(b), std::uint8_t(c), std::uint8_t(d)};
          check();
        }
}

TEST(Utf8, ReplacesEachMaximalSubpartOnce) {
  struct Case {
    std::vector<std::uint8_t> in;
    std::string out;
  };
  const std::string R = "\xEF\xBF\xBD";
  const Case cases[] = {
      {{0xFF}, R},
      {{0x61, 0x80, 0x62}, "a" + R + "b"},
      {{0xE2, 0x82}, R},                     // a truncated three-byte sequence is one subpart
      {{0xE2, 0x82, 0x41}, R + "A"},
      {{0xC0, 0x80}, R + R},                 // overlong: C0 never starts a sequence
      {{0xED, 0xA0, 0x80}, R + R + R},       // a surrogate
      {{0xF4, 0x90, 0x80, 0x80}, R + R + R + R},  // beyond U+10FFFF
      {{0xF0, 0x9F, 0x9A, 0xB2}, "\xF0\x9F\x9A\xB2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8::Decode(c.in.data(), c.in.size()), c.out) << ::testing::PrintToString(c.in);
  EXPECT_EQ(Utf8::FirstInvalid("ab\xC3"), 2u);
}

// Long ASCII runs are checked a word at a time: a non-ASCII byte must be found at every offset
// and every text length, including inside the overlapping last word.
TEST(Utf8, FindsNonAsciiAtEveryOffsetOfLongText) {
  const std::string R = "\xEF\xBF\xBD";
  for (std::size_t size = 1; size <= 40; ++size)
    for (std::size_t at = 0; at < size; ++at) {
      std::string text(size, 'a');
      text[at] = '\x80';
      ASSERT_EQ(Utf8::FirstInvalid(text), at) << size << " " << at;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      ASSERT_EQ(Utf8::Decode(bytes, size), std::string(at, 'a') + R + std::string(size - at - 1, 'a'));
      if (at + 1 < size) {
        text[at] = '\xC3';
        text[at + 1] = '\xA9';
        ASSERT_EQ(Utf8::FirstInvalid(text), size) << size << " " << at;
        ASSERT_EQ(Utf8::Decode(bytes, size), text);
      }
    }
}

TEST(Utf8, DecodingStepsOverCharactersAndRejectsIllFormedBytes) {
  struct Case {
    const char* bytes;
    char32_t first;
    std::size_t length;
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\xc3\xab", U'ë', 2},
      {"\xe6\x9d\x8e", U'李', 3},
      {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
      {"\xc0\xaf", Utf8::kInvalid, 1},      // overlong
      {"\xed\xa0\x80", Utf8::kInvalid, 1},  // surrogate
      {"\xf4\x90\x80\x80", Utf8::kInvalid, 1},  // past U+10FFFF
      {"\xe6\x9d", Utf8::kInvalid, 1},      // cut short
      {"\x80", Utf8::kInvalid, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::size_t length = 0;
    EXPECT_EQ(Utf8::DecodeAt(c.bytes, 0, length), c.first);
    EXPECT_EQ(length, c.length);
    if (c.first != Utf8::kInvalid) {
      std::string encoded;
      Utf8::Append(encoded, c.first);
      EXPECT_EQ(encoded, c.bytes);
    }
  }
  EXPECT_EQ(Utf8::CountCharacters("Zoë李\xff"), 5u);
  EXPECT_EQ(Utf8::OffsetOfCharacter("Zoë李", 3), 4u);
}

TEST(Utf8, EscapeForLogKeepsTextAndEscapesControlsAndBytesThatAreNotUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"Zo\xC3\xAB \xE6\x9D\x8E \xF0\x9F\x9A\xB2", "Zo\xC3\xAB \xE6\x9D\x8E \xF0\x9F\x9A\xB2"},
      {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
      {"\x1B[2J", "\\u001b[2J"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\x7F", "\\u007f"},
      {"\xC2\x9B" "0m", "\\u009b0m"},        // the one-character terminal escape (C1)
      {"Ren\xE9", "Ren\\xE9"},               // Latin-1
      {"\xE2\x82", "\\xE2\\x82"},           // cut short
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8::EscapeForLog(c.in), c.out) << ::testing::PrintToString(c.in);
}

}  // namespace
