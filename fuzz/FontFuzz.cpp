// Feeds arbitrary bytes to the font loader as a face, and draws with what it accepts: metrics,
// glyph lookup, advances, kerning and glyph bitmaps at small and large sizes. Besides the
// sanitizers it checks what the font promises: a refused face leaves the font as it was; an
// accepted one gives finite metrics and bitmaps whose coverage is exactly width x height.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Font.h"

namespace {

using engine::Font;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void Draw(const Font& font, const std::vector<char32_t>& characters) {
  for (const float size : {9.0f, 48.0f, 300.0f}) {
    const Font::LineMetrics metrics = font.Metrics(size);
    Require(std::isfinite(metrics.ascent) && std::isfinite(metrics.descent) && std::isfinite(metrics.lineGap));
    Font::GlyphRef previous{-1, 0};
    for (const char32_t character : characters) {
      const Font::GlyphRef glyph = font.Find(character);
      Require(glyph.face >= 0 && static_cast<std::size_t>(glyph.face) < font.FaceCount());
      Require(std::isfinite(font.Advance(glyph, size)));
      if (previous.face >= 0) Require(std::isfinite(font.Kerning(previous, glyph, size)));
      const Font::Bitmap bitmap = font.Rasterize(glyph, size);
      Require(bitmap.width >= 0 && bitmap.height >= 0);
      Require(bitmap.coverage.size() == static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
      previous = glyph;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetLevel(engine::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Font font;
  const bool added = font.AddFace(std::vector<std::uint8_t>(data, data + size), "fuzz input");
  Require(font.FaceCount() == (added ? 1u : 0u));
  if (!added) return 0;
  // Latin letters that kern, a combining mark, Cyrillic, an ideograph, private use, and two
  // characters taken from the input so that the fuzzer can reach any glyph.
  std::vector<char32_t> characters = {U'A', U'V', U'é', U'\u0301', U'И', U'\u4E00', U'\U000F0000'};
  if (size >= 4) {
    characters.push_back(static_cast<char32_t>(data[0] | (data[1] << 8)));
    characters.push_back(static_cast<char32_t>(data[size - 1] | (data[size - 2] << 8) | ((data[size - 3] & 1) << 16)));
  }
  Draw(font, characters);
  return 0;
}
