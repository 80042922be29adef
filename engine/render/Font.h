#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A chain of FreeType faces: the game's font first (DejaVu Sans), then fallbacks for scripts it
// lacks (CJK faces where the system has one). A character comes from the first face that has it;
// one that no face has is drawn with the first face's missing-glyph box. Advances and kerning are
// the font's own, unhinted; glyphs are rasterised with light hinting, as desktops draw them.
// Not thread-safe: a face keeps the size it last rasterised at.
class Font {
 public:
  // Where a character's glyph lives.
  struct GlyphRef {
    int face = 0;
    int glyph = 0;  // 0: the missing-glyph box
  };
  // A rasterised glyph: coverage bytes, rows from the top, and its offset from the pen position
  // on the baseline (x right, y down from the baseline to the top row: negative above it).
  struct Bitmap {
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
    std::vector<std::uint8_t> coverage;
  };
  struct LineMetrics {
    float ascent = 0.0f;   // above the baseline, pixels
    float descent = 0.0f;  // below the baseline, pixels (positive)
    float lineGap = 0.0f;
  };

  Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  // The resource "Fonts/DejaVuSans" (.ttf) when shipped and sound, else the system's DejaVu Sans,
  // then the fallbacks that exist; an error line for each file that is damaged, and an empty font
  // when no DejaVu Sans could be read.
  static std::shared_ptr<Font> LoadDefault();
  // Adds a face from font bytes (TrueType, OpenType, first face of a collection). A file FreeType
  // cannot open, without a Unicode map, or whose glyphs cannot be drawn gives one error line
  // naming `name` and false; the font is then unchanged.
  bool AddFace(std::vector<std::uint8_t> bytes, const std::string& name);
  bool IsValid() const { return !m_faces.empty(); }
  std::size_t FaceCount() const { return m_faces.size(); }

  GlyphRef Find(char32_t character) const;
  // At `pixelSize` pixels per em.
  LineMetrics Metrics(float pixelSize) const;
  float Advance(GlyphRef glyph, float pixelSize) const;
  float Kerning(GlyphRef left, GlyphRef right, float pixelSize) const;
  Bitmap Rasterize(GlyphRef glyph, float pixelSize) const;

 private:
  struct Face;
  struct Library;
  std::unique_ptr<Library> m_library;  // declared first: destroyed after every face
  std::vector<std::unique_ptr<Face>> m_faces;
};

}  // namespace engine
