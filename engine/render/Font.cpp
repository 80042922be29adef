#include "engine/render/Font.h"

#include <cmath>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "engine/assets/ResourceRoots.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/Log.h"

namespace engine {

struct Font::Face {
  std::string name;
  std::vector<std::uint8_t> bytes;  // stb_truetype reads the font in place
  stbtt_fontinfo info{};
  float scalePerEmPixel = 0.0f;     // font units to pixels at 1 pixel per em
};

namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Faces for the scripts DejaVu Sans lacks (kana, hangul, CJK ideographs), where installed.
constexpr const char* kFallbackFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

}  // namespace

Font::Font() = default;
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadDefault() {
  auto font = std::make_shared<Font>();
  if (auto shipped = ResourceRoots::Resolve("Fonts/DejaVuSans", {".ttf"})) {
    if (auto bytes = TextAsset::ReadFile(shipped->string())) font->AddFace(std::move(*bytes), shipped->string());
  }
  if (!font->IsValid()) {
    if (auto bytes = TextAsset::ReadFile(kSystemFont)) font->AddFace(std::move(*bytes), kSystemFont);
  }
  if (!font->IsValid()) {
    Log::Error(std::string("Font: DejaVu Sans not found (resource Fonts/DejaVuSans or ") + kSystemFont +
               "); texts are not drawn");
    return font;
  }
  for (const char* path : kFallbackFonts) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    if (auto bytes = TextAsset::ReadFile(path)) font->AddFace(std::move(*bytes), path);
  }
  return font;
}

bool Font::AddFace(std::vector<std::uint8_t> bytes, const std::string& name) {
  auto face = std::make_unique<Face>();
  face->name = name;
  face->bytes = std::move(bytes);
  const int offset = face->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) {
    Log::Error("Font: not a TrueType font: " + name);
    return false;
  }
  face->scalePerEmPixel = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  m_faces.push_back(std::move(face));
  return true;
}

Font::GlyphRef Font::Find(char32_t character) const {
  for (std::size_t i = 0; i < m_faces.size(); ++i) {
    const int glyph = stbtt_FindGlyphIndex(&m_faces[i]->info, static_cast<int>(character));
    if (glyph != 0) return GlyphRef{static_cast<int>(i), glyph};
  }
  return GlyphRef{0, 0};
}

Font::LineMetrics Font::Metrics(float pixelSize) const {
  if (m_faces.empty()) return {};
  const Face& face = *m_faces.front();
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &lineGap);
  const float scale = face.scalePerEmPixel * pixelSize;
  return LineMetrics{static_cast<float>(ascent) * scale, static_cast<float>(-descent) * scale,
                     static_cast<float>(lineGap) * scale};
}

float Font::Advance(GlyphRef glyph, float pixelSize) const {
  if (m_faces.empty()) return 0.0f;
  const Face& face = *m_faces[static_cast<std::size_t>(glyph.face)];
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&face.info, glyph.glyph, &advance, &bearing);
  return static_cast<float>(advance) * face.scalePerEmPixel * pixelSize;
}

float Font::Kerning(GlyphRef left, GlyphRef right, float pixelSize) const {
  if (m_faces.empty() || left.face != right.face) return 0.0f;
  const Face& face = *m_faces[static_cast<std::size_t>(left.face)];
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&face.info, left.glyph, right.glyph)) * face.scalePerEmPixel *
         pixelSize;
}

Font::Bitmap Font::Rasterize(GlyphRef glyph, float pixelSize) const {
  Bitmap out;
  if (m_faces.empty()) return out;
  const Face& face = *m_faces[static_cast<std::size_t>(glyph.face)];
  const float scale = face.scalePerEmPixel * pixelSize;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&face.info, glyph.glyph, scale, scale, &x0, &y0, &x1, &y1);
  out.width = std::max(0, x1 - x0);
  out.height = std::max(0, y1 - y0);
  out.offsetX = x0;
  out.offsetY = y0;
  if (out.width == 0 || out.height == 0) return out;
  out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  stbtt_MakeGlyphBitmap(&face.info, out.coverage.data(), out.width, out.height, out.width, scale, scale, glyph.glyph);
  return out;
}

}  // namespace engine
