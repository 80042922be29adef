#include <gtest/gtest.h>

#include <string>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlasSet.h"

namespace {

// Names beyond ASCII made ready before a race: every atlas has their glyphs, one made before or
// after, so laying a name out rasterises nothing more. Rasterising needs no GL.
TEST(GlyphAtlasSetTest, PreparedTextIsRasterisedAtEverySizeMadeBeforeOrAfter) {
  engine::GlyphAtlasSet glyphs(engine::Font::LoadDefault());
  ASSERT_TRUE(glyphs.HasFont());
  const std::string names[] = {"Δημήτρης", "Łukasz", "Иван", "健太", "Nguyễn An"};
  engine::GlyphAtlas& before = glyphs.ForSize(40);
  const std::size_t asciiOnly = before.GlyphCount();
  for (const std::string& name : names) glyphs.Prepare(name);
  EXPECT_GT(before.GlyphCount(), asciiOnly);
  glyphs.Prepare("Δημήτρης\nZoë");  // seen already, and a line break: nothing new but the ë
  engine::GlyphAtlas& after = glyphs.ForSize(64);
  EXPECT_EQ(after.GlyphCount(), before.GlyphCount()) << "the same glyphs at a size made later";

  engine::GlyphAtlas::Layout layout;
  for (engine::GlyphAtlas* atlas : {&before, &after}) {
    const std::size_t count = atlas->GlyphCount();
    for (const std::string& name : names) atlas->LayOut(name, 0.0f, layout);
    EXPECT_EQ(atlas->GlyphCount(), count) << "nothing rasterised while laying the names out";
  }
}

}  // namespace
