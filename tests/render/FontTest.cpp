#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/assets/ResourceRoots.h"
#include "engine/log/LogRecorder.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "tests/support/TestMedia.h"

namespace {

namespace fs = std::filesystem;
using engine::Font;

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ErrorsNaming(const engine::LogRecorder& log, const std::string& name) {
  std::vector<std::string> found;
  for (const std::string& line : log.Texts(engine::LogLevel::Error))
    if (line.find(name) != std::string::npos) found.push_back(line);
  return found;
}

// Whatever is wrong with the shipped font file, the game says so in one line and draws with the
// system's DejaVu Sans: a file cut short anywhere (in its table directory, its outlines, its
// last tables), garbage, an empty file, an image under a font's name.
TEST(FontTest, ADamagedShippedFontIsReportedAndTheSystemFontTakesItsPlace) {
  const std::vector<std::uint8_t> whole = ReadBytes(kDejaVuSans);
  ASSERT_GT(whole.size(), 700000u);
  auto cut = [&](std::size_t size) { return std::vector<std::uint8_t>(whole.begin(), whole.begin() + size); };
  const std::string png = TestMedia::Png(1, 1, {0xFFFFFFFF});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"cut in the table directory", cut(200)},
      {"cut in the outlines", cut(whole.size() / 2)},
      {"cut in the last table", cut(whole.size() - 100)},
      {"garbage", std::vector<std::uint8_t>(4096, 0xA5)},
      {"empty", {}},
      {"a PNG", std::vector<std::uint8_t>(png.begin(), png.end())},
  };
  const fs::path root = fs::temp_directory_path() / ("bikerace-damaged-font-" + std::to_string(::getpid()));
  fs::create_directories(root / "Fonts");
  const fs::path file = root / "Fonts" / "DejaVuSans.ttf";
  engine::ResourceRoots::Prepend(root);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    engine::LogRecorder log;
    const std::shared_ptr<Font> font = Font::LoadDefault();
    const auto errors = ErrorsNaming(log, file.string());
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Texts());
    EXPECT_NE(errors[0].find("is not a usable font"), std::string::npos) << errors[0];
    ASSERT_TRUE(font->IsValid());
    const Font::Bitmap a = font->Rasterize(font->Find(U'A'), 32.0f);
    EXPECT_GT(a.width, 10);
    EXPECT_GT(a.height, 15);
    EXPECT_GT(std::count_if(a.coverage.begin(), a.coverage.end(), [](std::uint8_t v) { return v > 200; }), 50);
  }
  // The whole file, shipped, is used without a word.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(whole.data()), static_cast<std::streamsize>(whole.size()));
  engine::LogRecorder log;
  EXPECT_TRUE(Font::LoadDefault()->IsValid());
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error).empty()) << ::testing::PrintToString(log.Texts());
  engine::ResourceRoots::ResetToDefaults();
  fs::remove_all(root);
}

// A face that cannot be used leaves the font as it was: the faces already there keep drawing.
TEST(FontTest, ARefusedFaceLeavesTheFontUnchanged) {
  Font font;
  ASSERT_TRUE(font.AddFace(ReadBytes(kDejaVuSans), kDejaVuSans));
  engine::LogRecorder log;
  std::vector<std::uint8_t> cut = ReadBytes(kDejaVuSans);
  cut.resize(cut.size() / 3);
  EXPECT_FALSE(font.AddFace(cut, "cut.ttf"));
  EXPECT_EQ(font.FaceCount(), 1u);
  EXPECT_EQ(ErrorsNaming(log, "cut.ttf").size(), 1u);
  EXPECT_GT(font.Rasterize(font.Find(U'W'), 20.0f).width, 0);
}

// DejaVu Sans's kerning pairs close up "AV" and "To", as on the desktop; the layout uses them.
TEST(FontTest, KerningPairsBringLettersCloserInTheLayout) {
  auto font = Font::LoadDefault();
  ASSERT_TRUE(font->IsValid());
  const float size = 48.0f;
  engine::GlyphAtlas atlas(font, static_cast<int>(size));
  for (const auto& [left, right] : {std::pair{U'A', U'V'}, std::pair{U'T', U'o'}}) {
    const Font::GlyphRef l = font->Find(left), r = font->Find(right);
    const float kerning = font->Kerning(l, r, size);
    EXPECT_LT(kerning, -1.0f) << char(left) << char(right);
    std::string pair;
    pair += static_cast<char>(left);
    pair += static_cast<char>(right);
    engine::GlyphAtlas::Layout layout;
    atlas.LayOut(pair, 0.0f, layout);
    EXPECT_NEAR(layout.size.x, font->Advance(l, size) + font->Advance(r, size) + kerning, 0.01f);
  }
  // A pair without kerning keeps its advances.
  EXPECT_EQ(font->Kerning(font->Find(U'o'), font->Find(U'o'), size), 0.0f);
}

// Scripts DejaVu Sans lacks come from the CJK fallback face, drawn like any other glyph.
TEST(FontTest, CjkCharactersComeFromTheFallbackFace) {
  auto font = Font::LoadDefault();
  ASSERT_GT(font->FaceCount(), 1u) << "WenQuanYi Micro Hei (fonts-wqy-microhei) is not installed";
  for (const char32_t c : {U'中', U'あ', U'한'}) {
    const Font::GlyphRef glyph = font->Find(c);
    EXPECT_GT(glyph.face, 0) << int(c);
    EXPECT_NE(glyph.glyph, 0) << int(c);
    const Font::Bitmap bitmap = font->Rasterize(glyph, 32.0f);
    EXPECT_GT(bitmap.width, 15) << int(c);
    EXPECT_GT(font->Advance(glyph, 32.0f), 25.0f) << int(c);
  }
  EXPECT_EQ(font->Find(U'A').face, 0);
}

}  // namespace
