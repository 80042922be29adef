#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Font.h"

namespace engine {

// The glyphs of one font at one pixel size, rasterised on first use into one coverage texture
// (GL_R8 read as white with the coverage as alpha, so it shares the shaders of plain images).
// Needs a current GL context.
class GlyphAtlas {
 public:
  struct Glyph {
    glm::vec2 offset{0.0f};  // bottom-left of the bitmap from the pen on the baseline, y up
    glm::vec2 size{0.0f};    // pixels; zero for blanks
    glm::vec2 uvMin{0.0f};   // texture coordinates of the bitmap's bottom-left corner
    glm::vec2 uvMax{0.0f};
    float advance = 0.0f;
    Font::GlyphRef ref;
  };
  struct PlacedGlyph {
    glm::vec2 min{0.0f};  // bottom-left, pixels from the block's top-left corner, y up
    glm::vec2 size{0.0f};
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
  };
  // Text laid out as a block of lines: origin at its top-left corner, y up (glyphs lie below 0).
  struct Layout {
    std::vector<PlacedGlyph> glyphs;
    glm::vec2 size{0.0f};
    // The pen before every character and after the last: x, and y of that line's top.
    std::vector<glm::vec2> caretStops;
    float lineHeight = 0.0f;
  };

  GlyphAtlas(std::shared_ptr<const Font> font, int pixelSize);
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;
  ~GlyphAtlas();

  int PixelSize() const { return m_pixelSize; }
  const Font::LineMetrics& Metrics() const { return m_metrics; }
  const Glyph& Get(char32_t character);
  // UTF-8 with '\n' line breaks; each line placed at `horizontalAlign` (0 left, 0.5 centred,
  // 1 right) of the widest. Ill-formed bytes show as the missing-glyph box.
  void LayOut(std::string_view utf8, float horizontalAlign, Layout& out);
  // The GL texture, with every glyph asked for so far uploaded.
  unsigned int Texture();
  std::size_t GlyphCount() const { return m_glyphs.size(); }

 private:
  struct Line {
    std::size_t firstGlyph;
    std::size_t firstStop;
    float width;
  };

  bool Place(int width, int height, int& x, int& y);
  void Grow();

  std::shared_ptr<const Font> m_font;
  int m_pixelSize;
  Font::LineMetrics m_metrics;
  std::unordered_map<char32_t, Glyph> m_glyphs;
  int m_width = 512;
  int m_height = 256;
  std::vector<std::uint8_t> m_coverage;  // CPU copy, rows from the bottom as GL stores them
  int m_shelfX = 1;
  int m_shelfY = 1;
  int m_shelfHeight = 0;
  unsigned int m_texture = 0;
  bool m_dirty = true;
  std::vector<Line> m_lines;  // LayOut's scratch, kept so that laying out text every frame allocates nothing
};

}  // namespace engine
