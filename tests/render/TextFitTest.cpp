/*
 * Checks how text is made to fit a given width: Fit returns a scale and fills a layout and, when
 * it shortens the text, the cut string. The case widths are fractions of widths measured with the
 * same atlas, so they follow the font's metrics.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Utf8.h"
#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextFit.h"

namespace {

using engine::TextFit;

// The game's font at 40 pixels; measuring needs no GL.
class TextFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto font = engine::Font::LoadDefault();
    ASSERT_TRUE(font->IsValid());
    atlas = std::make_unique<engine::GlyphAtlas>(font, 40);
  }
  float Width(const std::string& text) {
    // Hides the member of the same name, so measuring in the middle of a check leaves the layout
    // that Fit filled unchanged.
    engine::GlyphAtlas::Layout layout;
    atlas->LayOut(text, 0.0f, layout);
    return layout.size.x;
  }

  std::unique_ptr<engine::GlyphAtlas> atlas;
  engine::GlyphAtlas::Layout layout;
  std::string cut;
};

TEST_F(TextFitTest, ALineFitsAsItIsShrunkOrCutShortWithAnEllipsis) {
  const std::string name = "Night Cyclist";
  const float full = Width(name);
  const struct {
    const char* what;
    std::string text;
    float width;
    bool mayCut;
    bool shrunk;
    bool cutShort;
  } cases[] = {
      {"fits", name, full + 1.0f, true, false, false},
      {"a little too wide", name, full * 0.8f, true, true, false},
      {"far too wide", name, full * 0.3f, true, true, true},
      {"far too wide, not to be cut", name, full * 0.3f, false, true, false},
      {"two lines are only shrunk", name + "\n" + name, full * 0.3f, true, true, false},
      {"non-ASCII cut between characters", "Δημήτρης Παπαδόπουλος", Width("Δημήτρης") * 0.7f, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The layout and cut string are shared by all cases; cut is read only where a cut is expected,
    // so a leftover is not examined.
    const float scale = TextFit::Fit(*atlas, c.text, 0.0f, c.width, layout, cut, c.mayCut);
    EXPECT_EQ(scale < 1.0f, c.shrunk) << scale;
    EXPECT_GT(scale, 0.0f);
    // The layout is unscaled: text 100 wide in a room of 80 needs a scale of at most 0.8.
    EXPECT_LE(layout.size.x * scale, c.width + 0.01f) << "drawn no wider than the room";
    if (!c.cutShort) {
      EXPECT_FLOAT_EQ(layout.size.x, Width(c.text)) << "the whole text laid out";
      continue;
    }
    EXPECT_GE(scale, TextFit::kMinScale - 0.05f) << "cut at the smallest size, not below it";
    // Greek letters take two bytes each in UTF-8, so a cut at an arbitrary byte could split one.
    ASSERT_TRUE(engine::Utf8::IsValid(cut)) << cut;
    EXPECT_TRUE(cut.ends_with("\u2026")) << cut;
    // The ellipsis is one character but three bytes, so its length is taken from the string.
    const std::string kept = cut.substr(0, cut.size() - std::string("\u2026").size());
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(c.text.starts_with(kept)) << cut;
    EXPECT_FALSE(kept.ends_with(" ")) << "no space before the ellipsis";
  }
}

}  // namespace
