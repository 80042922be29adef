/*
 * Rasterises glyphs on first use into a coverage buffer in memory, and lays out text as boxes that
 * point into it. Get places a new glyph on a shelf, growing the buffer when there is no room, and
 * marks it dirty; Texture uploads it when next asked. Layout needs no GL calls unless growth has
 * to drop an existing texture. Both texel rows and layout positions run upwards, so v rises with
 * y.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/log/Log.h"
#include "engine/core/Utf8.h"

namespace engine {
namespace {

constexpr int kPadding = 1;  // keeps linear filtering from bleeding neighbours into a glyph
constexpr int kMaxSide = 4096;
constexpr int kWarmAsciiMaxPixels = 96;

}  // namespace

GlyphAtlas::GlyphAtlas(std::shared_ptr<const Font> font, int pixelSize)
    : m_font(std::move(font)), m_pixelSize(std::max(1, pixelSize)) {
  m_metrics = m_font->Metrics(static_cast<float>(m_pixelSize));
  // Big sizes start big so that a title does not grow the texture glyph by glyph.
  while (m_width < kMaxSide && m_width < m_pixelSize * 16) m_width *= 2;
  m_height = m_width / 2;
  m_coverage.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
  // Printable ASCII up front: a digit or letter first shown mid-race (a timer, a rank) would
  // otherwise rasterise and allocate in that frame. Title sizes take only the digits.
  m_glyphs.reserve(128);
  const char32_t last = m_pixelSize <= kWarmAsciiMaxPixels ? U'~' : U'9';
  for (char32_t c = m_pixelSize <= kWarmAsciiMaxPixels ? U' ' : U'0'; c <= last; ++c) Get(c);
  if (m_pixelSize <= kWarmAsciiMaxPixels) Get(U'\u2026');  // the ellipsis of a name cut short to fit
}

GlyphAtlas::~GlyphAtlas() {
  // Needs the GL context current if a texture was ever made.
  if (m_texture) glDeleteTextures(1, &m_texture);
}

// Fills shelves from left to right, each as high as its tallest glyph. On failure x and y are left
// alone, and the caller may grow the atlas and try again.
bool GlyphAtlas::Place(int width, int height, int& x, int& y) {
  // In a 512-wide atlas with the shelf at x 500, a glyph 12 wide needs 513 with its padding and
  // starts a new shelf.
  if (m_shelfX + width + kPadding > m_width) {
    m_shelfY += m_shelfHeight + kPadding;
    m_shelfX = kPadding;
    m_shelfHeight = 0;
  }
  if (m_shelfY + height + kPadding > m_height || width + 2 * kPadding > m_width) return false;
  x = m_shelfX;
  y = m_shelfY;
  m_shelfX += width + kPadding;
  m_shelfHeight = std::max(m_shelfHeight, height);
  return true;
}

void GlyphAtlas::Grow() {
  // Doubling the height keeps every placed glyph's texel position; only its v changes.
  const int oldHeight = m_height;
  m_height *= 2;
  // Rows are stored one after another and the width stays, so resizing appends empty rows without
  // moving old ones.
  m_coverage.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
  const float ratio = static_cast<float>(oldHeight) / static_cast<float>(m_height);
  for (auto& [character, glyph] : m_glyphs) {
    // A v of 0.5 at height 256 becomes 0.25 at 512: texel row 128 both times.
    glyph.uvMin.y *= ratio;
    glyph.uvMax.y *= ratio;
  }
  // The old texture has the old height and a partial upload cannot enlarge it, so Texture makes a
  // new one.
  if (m_texture) {
    glDeleteTextures(1, &m_texture);
    m_texture = 0;
  }
  m_dirty = true;
}

const GlyphAtlas::Glyph& GlyphAtlas::Get(char32_t character) {
  if (auto found = m_glyphs.find(character); found != m_glyphs.end()) return found->second;
  Glyph glyph;
  // Bytes that are not valid UTF-8 show as the missing-glyph box.
  glyph.ref = character == Utf8::kInvalid ? Font::GlyphRef{} : m_font->Find(character);
  const float size = static_cast<float>(m_pixelSize);
  glyph.advance = m_font->Advance(glyph.ref, size);
  Font::Bitmap bitmap = m_font->Rasterize(glyph.ref, size);
  // A glyph without a bitmap, such as a space, takes no room in the atlas and is kept for its
  // advance.
  if (bitmap.width > 0 && bitmap.height > 0) {
    int x = 0, y = 0;
    while (!Place(bitmap.width, bitmap.height, x, y)) {
      if (m_height >= kMaxSide) {
        Log::Warning("Glyph atlas full at " + std::to_string(m_pixelSize) + " px; a glyph is not drawn");
        // Remembered without a box, so the warning comes once per character and the text keeps its
        // spacing.
        return m_glyphs.emplace(character, glyph).first->second;
      }
      Grow();
    }
    // The bitmap's top row goes to the highest texel row of its box.
    for (int row = 0; row < bitmap.height; ++row) {
      const auto* from = bitmap.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width);
      // A 10-row bitmap placed at y 1 has its top row at texel row 10 and its last at row 1.
      const int texelRow = y + bitmap.height - 1 - row;
      std::copy_n(from, bitmap.width,
                  m_coverage.begin() + static_cast<std::ptrdiff_t>(texelRow) * m_width + x);
    }
    glyph.size = glm::vec2(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
    // The font measures down to the top row; this is the bottom edge, measured up. A top 10 above
    // the baseline and a height of 12 give -2.
    glyph.offset = glm::vec2(static_cast<float>(bitmap.offsetX), -static_cast<float>(bitmap.offsetY + bitmap.height));
    // Read after placing, since Grow may have changed the height.
    const glm::vec2 texels(static_cast<float>(m_width), static_cast<float>(m_height));
    glyph.uvMin = glm::vec2(static_cast<float>(x), static_cast<float>(y)) / texels;
    glyph.uvMax = glm::vec2(static_cast<float>(x + bitmap.width), static_cast<float>(y + bitmap.height)) / texels;
    m_dirty = true;
  }
  return m_glyphs.emplace(character, glyph).first->second;
}

// Positions start at the top left of the first line, with y going negative further down. Each
// decoded character gets a caret stop before it and the end gets one more, so "ab" has three and
// empty text has one.
void GlyphAtlas::LayOut(std::string_view utf8, float horizontalAlign, Layout& out) {
  out.glyphs.clear();
  out.caretStops.clear();
  out.lineHeight = m_metrics.ascent + m_metrics.descent + m_metrics.lineGap;
  const float size = static_cast<float>(m_pixelSize);

  std::vector<Line>& lines = m_lines;
  lines.assign(1, Line{0, 0, 0.0f});
  float penX = 0.0f;
  float lineTop = 0.0f;
  // A face of -1 means no left neighbour, so nothing is kerned at the start of a line.
  Font::GlyphRef previous{-1, 0};
  for (std::size_t offset = 0; offset < utf8.size();) {
    std::size_t length = 1;
    const char32_t character = Utf8::DecodeAt(utf8, offset, length);
    offset += length;
    out.caretStops.emplace_back(penX, lineTop);
    if (character == U'\n') {
      lines.back().width = penX;
      lineTop -= out.lineHeight;
      penX = 0.0f;
      previous = Font::GlyphRef{-1, 0};
      // The line break's own caret stop is already stored, so it belongs to the line it ends.
      lines.push_back(Line{out.glyphs.size(), out.caretStops.size(), 0.0f});
      continue;
    }
    const Glyph& glyph = Get(character);
    if (previous.face >= 0) penX += m_font->Kerning(previous, glyph.ref, size);
    if (glyph.size.x > 0.0f) {
      const float baseline = lineTop - m_metrics.ascent;
      // Only the drawn position is rounded to whole pixels; the pen keeps its fraction, so
      // rounding errors do not add up along the line.
      out.glyphs.push_back(PlacedGlyph{glm::vec2(std::round(penX + glyph.offset.x), baseline + glyph.offset.y),
                                       glyph.size, glyph.uvMin, glyph.uvMax});
    }
    penX += glyph.advance;
    previous = glyph.ref;
  }
  out.caretStops.emplace_back(penX, lineTop);
  lines.back().width = penX;

  float widest = 0.0f;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const float shift = std::round((widest - lines[i].width) * horizontalAlign);
    if (shift == 0.0f) continue;
    const std::size_t glyphEnd = i + 1 < lines.size() ? lines[i + 1].firstGlyph : out.glyphs.size();
    const std::size_t stopEnd = i + 1 < lines.size() ? lines[i + 1].firstStop : out.caretStops.size();
    for (std::size_t g = lines[i].firstGlyph; g < glyphEnd; ++g) out.glyphs[g].min.x += shift;
    for (std::size_t s = lines[i].firstStop; s < stopEnd; ++s) out.caretStops[s].x += shift;
  }
  // No gap follows the last line: two lines of 24 with a gap of 4 are 44 high.
  out.size = glm::vec2(widest, static_cast<float>(lines.size()) * out.lineHeight - m_metrics.lineGap);
}

unsigned int GlyphAtlas::Texture() {
  if (!m_texture) {
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Reads as white with the coverage as alpha. The channels are set one by one because GLES 3
    // lacks the combined swizzle parameter.
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
    // Rows are tightly packed single bytes, while GL by default expects each to start at a
    // multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, m_width, m_height, 0, GL_RED, GL_UNSIGNED_BYTE, m_coverage.data());
    m_dirty = false;
  } else if (m_dirty) {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sends the whole buffer once, however many glyphs were added since the last upload.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_width, m_height, GL_RED, GL_UNSIGNED_BYTE, m_coverage.data());
    m_dirty = false;
  }
  return m_texture;
}

}  // namespace engine
