#include "tables/Utf8.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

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

}  // namespace
