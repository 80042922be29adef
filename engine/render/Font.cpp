#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "engine/assets/ResourceRoots.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/Log.h"

namespace engine {

struct Font::Library {
  FT_Library handle = nullptr;
  ~Library() {
    if (handle) FT_Done_FreeType(handle);
  }
};

struct Font::Face {
  std::string name;
  std::vector<std::uint8_t> bytes;  // FreeType reads a memory face in place
  FT_Face handle = nullptr;
  float unitsToPixelsPerEm = 0.0f;  // font units to pixels at 1 pixel per em
  FT_F26Dot6 sizeSet = 0;           // the char size last set, 26.6 pixels per em
  ~Face() {
    if (handle) FT_Done_Face(handle);
  }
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
// Outlines as hinted for a desktop screen; bitmaps a font may embed are skipped so that every
// glyph comes out as 8-bit coverage.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
// A glyph larger than this many pixels on a side is not drawn: no atlas could hold it, and a
// damaged outline could otherwise ask for a coverage bitmap of gigabytes.
constexpr FT_Pos kMaxGlyphPixels = 2048;

// FreeType's own texts for its error codes; Debian builds it without FT_Error_String's table.
struct ErrorText {
  FT_Error code;
  const char* text;
};
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
constexpr ErrorText kErrorTexts[] =
#include FT_ERRORS_H

std::string FreeTypeText(FT_Error error) {
  for (const ErrorText& entry : kErrorTexts)
    if (entry.text && entry.code == error) return entry.text;
  return "FreeType error " + std::to_string(error);
}

std::uint32_t BigEndian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// FreeType drops a table that reaches past the end of the file and goes on without it, so a
// font cut short can open and draw some glyphs. The first face's table directory says how many
// tables the file should have: fewer that FreeType could use means the file is not whole.
bool TablesAreWhole(FT_Face face, std::span<const std::uint8_t> bytes) {
  if (!FT_IS_SFNT(face)) return true;
  std::size_t directory = 0;
  if (bytes.size() >= 16 && BigEndian(bytes, 0, 4) == 0x74746366u)  // "ttcf": a collection
    directory = BigEndian(bytes, 12, 4);
  if (directory > bytes.size() || bytes.size() - directory < 6) return false;
  const std::uint32_t declared = BigEndian(bytes, directory + 4, 2);
  FT_ULong usable = 0;
  if (FT_Sfnt_Table_Info(face, 0, nullptr, &usable) != 0) return false;
  return usable >= declared;
}

// Sets the face's size for rasterising; false when the face refuses it.
bool UseSize(FT_Face face, FT_F26Dot6& sizeSet, float pixelSize) {
  const auto size = static_cast<FT_F26Dot6>(std::lround(std::clamp(pixelSize, 1.0f, 4096.0f) * 64.0f));
  if (size == sizeSet) return true;
  if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return false;  // 72 dpi: one point per pixel
  sizeSet = size;
  return true;
}

// Loads and renders the glyph at the size set; the slot holds the bitmap on success.
FT_Error RenderGlyph(FT_Face face, unsigned int glyph) {
  if (FT_Error error = FT_Load_Glyph(face, glyph, kLoadFlags)) return error;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return FT_Err_Invalid_Glyph_Format;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  if ((box.xMax - box.xMin) / 64 > kMaxGlyphPixels || (box.yMax - box.yMin) / 64 > kMaxGlyphPixels)
    return FT_Err_Raster_Overflow;
  return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
}

}  // namespace

Font::Font() : m_library(std::make_unique<Library>()) {
  if (FT_Error error = FT_Init_FreeType(&m_library->handle)) {
    m_library->handle = nullptr;
    Log::Error("Font: FreeType did not start: " + FreeTypeText(error));
  }
}

Font::~Font() = default;

std::shared_ptr<Font> Font::LoadDefault() {
  auto font = std::make_shared<Font>();
  auto addFile = [&font](const std::string& path) {
    if (auto bytes = TextAsset::ReadFile(path)) return font->AddFace(std::move(*bytes), path);
    Log::Error("Font: cannot read " + path);
    return false;
  };
  bool haveMain = false;
  if (auto shipped = ResourceRoots::Resolve("Fonts/DejaVuSans", {".ttf"})) haveMain = addFile(shipped->string());
  if (!haveMain) haveMain = addFile(kSystemFont);
  if (!haveMain) {
    Log::Error(std::string("Font: DejaVu Sans not found (resource Fonts/DejaVuSans or ") + kSystemFont +
               "); texts are not drawn");
    return font;
  }
  for (const char* path : kFallbackFonts) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) addFile(path);
  }
  return font;
}

bool Font::AddFace(std::vector<std::uint8_t> bytes, const std::string& name) {
  if (!m_library->handle) return false;
  auto face = std::make_unique<Face>();
  face->name = name;
  face->bytes = std::move(bytes);
  auto refuse = [&name](const std::string& why) {
    Log::Error("Font: " + name + " is not a usable font (" + why + ")");
    return false;
  };
  if (face->bytes.empty()) return refuse("empty file");
  if (FT_Error error = FT_New_Memory_Face(m_library->handle, face->bytes.data(),
                                          static_cast<FT_Long>(face->bytes.size()), 0, &face->handle)) {
    face->handle = nullptr;
    return refuse(FreeTypeText(error));
  }
  FT_Face handle = face->handle;
  if (!FT_IS_SCALABLE(handle) || handle->units_per_EM == 0) return refuse("no outlines");
  if (!TablesAreWhole(handle, face->bytes)) return refuse("tables reach past the end of the file");
  if (FT_Select_Charmap(handle, FT_ENCODING_UNICODE) != 0) return refuse("no Unicode character map");
  // FreeType opens a font lazily; a file cut short or with tables pointing outside it shows when
  // glyphs are drawn. Draw the missing-glyph box and a letter now, so that such a file is
  // refused here and the next font in line takes its place.
  if (!UseSize(handle, face->sizeSet, 32.0f)) return refuse("cannot be scaled");
  for (const char32_t probe : {U'\0', U'A', U'\x4E00'}) {
    const FT_UInt glyph = probe == U'\0' ? 0 : FT_Get_Char_Index(handle, probe);
    if (probe != U'\0' && glyph == 0) continue;
    if (FT_Error error = RenderGlyph(handle, glyph)) return refuse(FreeTypeText(error));
  }
  face->unitsToPixelsPerEm = 1.0f / static_cast<float>(handle->units_per_EM);
  m_faces.push_back(std::move(face));
  return true;
}

Font::GlyphRef Font::Find(char32_t character) const {
  for (std::size_t i = 0; i < m_faces.size(); ++i) {
    const FT_UInt glyph = FT_Get_Char_Index(m_faces[i]->handle, static_cast<FT_ULong>(character));
    if (glyph != 0) return GlyphRef{static_cast<int>(i), static_cast<int>(glyph)};
  }
  return GlyphRef{0, 0};
}

Font::LineMetrics Font::Metrics(float pixelSize) const {
  if (m_faces.empty()) return {};
  const Face& face = *m_faces.front();
  const float scale = face.unitsToPixelsPerEm * pixelSize;
  const FT_Face handle = face.handle;
  const float ascent = static_cast<float>(handle->ascender) * scale;
  const float descent = static_cast<float>(-handle->descender) * scale;
  const float gap = static_cast<float>(handle->height) * scale - ascent - descent;
  return LineMetrics{ascent, descent, std::max(0.0f, gap)};
}

float Font::Advance(GlyphRef glyph, float pixelSize) const {
  if (m_faces.empty()) return 0.0f;
  const Face& face = *m_faces[static_cast<std::size_t>(glyph.face)];
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face.handle, static_cast<FT_UInt>(glyph.glyph), FT_LOAD_NO_SCALE, &advance) != 0) return 0.0f;
  return static_cast<float>(advance) * face.unitsToPixelsPerEm * pixelSize;
}

float Font::Kerning(GlyphRef left, GlyphRef right, float pixelSize) const {
  if (m_faces.empty() || left.face != right.face) return 0.0f;
  const Face& face = *m_faces[static_cast<std::size_t>(left.face)];
  if (!FT_HAS_KERNING(face.handle)) return 0.0f;
  FT_Vector kerning{0, 0};
  if (FT_Get_Kerning(face.handle, static_cast<FT_UInt>(left.glyph), static_cast<FT_UInt>(right.glyph),
                     FT_KERNING_UNSCALED, &kerning) != 0)
    return 0.0f;
  return static_cast<float>(kerning.x) * face.unitsToPixelsPerEm * pixelSize;
}

Font::Bitmap Font::Rasterize(GlyphRef glyph, float pixelSize) const {
  Bitmap out;
  if (m_faces.empty()) return out;
  Face& face = *m_faces[static_cast<std::size_t>(glyph.face)];
  // A glyph the font cannot draw (damage past what AddFace probed) is left blank.
  if (!UseSize(face.handle, face.sizeSet, pixelSize)) return out;
  if (RenderGlyph(face.handle, static_cast<unsigned int>(glyph.glyph)) != 0) return out;
  const FT_GlyphSlot slot = face.handle->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return out;
  out.width = static_cast<int>(bitmap.width);
  out.height = static_cast<int>(bitmap.rows);
  out.offsetX = slot->bitmap_left;
  out.offsetY = -slot->bitmap_top;
  out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    const unsigned char* from = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                                                  : bitmap.buffer + static_cast<std::ptrdiff_t>(out.height - 1 - row) * -bitmap.pitch;
    std::copy_n(from, out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
  }
  return out;
}

}  // namespace engine
