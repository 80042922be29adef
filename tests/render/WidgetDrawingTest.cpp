#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ResourceRoots.h"
#include "engine/log/LogRecorder.h"
#include "engine/render/Font.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectWidget.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRoot.h"
#include "engine/core/Utf8.h"
#include "tests/render/OffscreenWindow.h"
#include "tests/support/TestMedia.h"

namespace {

using engine::GameObject;

bool Bright(const Rgba& p) { return p.r > 128 && p.g > 128 && p.b > 128; }

class WidgetDrawingTest : public OffscreenWindow {
 protected:
  GameObject* Canvas(int sortOrder = 0) {
    GameObject* canvas = GameObject::Create("Canvas" + std::to_string(sortOrder));
    canvas->AddComponent<engine::UiRoot>()->SetSortOrder(sortOrder);
    return canvas;
  }
  // A widget centred at `center` (reference pixels from the canvas's bottom-left) of `size`.
  GameObject* Widget(GameObject* parent, const std::string& name, glm::vec2 center, glm::vec2 size) {
    GameObject* object = GameObject::Create(name, &parent->GetTransform());
    auto* rect = object->AddComponent<engine::RectWidget>();
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({0.0f, 0.0f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(center);
    return object;
  }
  engine::UiRect ScreenRect(GameObject* widget) {
    return widget->GetComponent<engine::RectWidget>()->ScreenRect(Width(), Height());
  }
};

// Every lit pixel of a text lies inside its widget's rectangle, and the alignment puts the ink
// in the right part of it.
TEST_F(WidgetDrawingTest, TextStaysInsideItsRectangleAtEveryAlignment) {
  using A = engine::Text::Alignment;
  struct Case {
    A alignment;
    float expectX;  // where the ink's centre sits across the rectangle, 0 left .. 1 right
    float expectY;  // 0 bottom .. 1 top
  };
  const Case cases[] = {{A::UpperLeft, 0.2f, 0.8f}, {A::MiddleCenter, 0.5f, 0.5f}, {A::LowerRight, 0.8f, 0.2f}};
  GameObject* canvas = Canvas();
  GameObject* widget = Widget(canvas, "Label", {360.0f, 640.0f}, {600.0f, 300.0f});
  auto* text = widget->AddComponent<engine::Text>();
  text->SetText("Rider Юля");
  text->SetFontSize(48);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    text->SetAlignment(c.alignment);
    const engine::Texture frame = DrawFrame();
    const engine::UiRect rect = ScreenRect(widget);
    const PixelCount ink = CountPixels(frame, rect, Bright);
    EXPECT_GT(ink.inside, 400);
    EXPECT_EQ(ink.outside, 0);
    const glm::vec2 at = (ink.centroid - rect.min) / rect.size;
    EXPECT_NEAR(at.x, c.expectX, 0.15f);
    EXPECT_NEAR(at.y, c.expectY, 0.15f);
  }
}

// The canvas is scaled to the window from 720x1280: half the window, half the rectangle.
TEST_F(WidgetDrawingTest, ImagesScaleWithTheWindowFromTheReferenceResolution) {
  Open(360, 640);
  GameObject* canvas = Canvas();
  GameObject* panel = Widget(canvas, "Panel", {200.0f, 300.0f}, {200.0f, 100.0f});
  panel->AddComponent<engine::Image>()->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  const engine::Texture frame = DrawFrame();
  ASSERT_EQ(frame.Width(), 360);
  const engine::UiRect expected{{50.0f, 125.0f}, {100.0f, 50.0f}};
  EXPECT_EQ(ScreenRect(panel), expected);
  const PixelCount red = CountPixels(frame, expected, [](const Rgba& p) { return p.r > 200 && p.g < 50; });
  EXPECT_EQ(red.inside, 100 * 50);
  EXPECT_EQ(red.outside, 0);
}

// Tweens move and scale widgets through their transforms; the drawing follows, children too.
TEST_F(WidgetDrawingTest, ScaledAndMovedWidgetsDrawWhereTheirPlacementSays) {
  GameObject* canvas = Canvas();
  GameObject* panel = Widget(canvas, "Panel", {360.0f, 640.0f}, {400.0f, 200.0f});
  panel->AddComponent<engine::Image>()->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  GameObject* badge = Widget(panel, "Badge", {400.0f, 200.0f}, {40.0f, 40.0f});  // the panel's top-right corner
  badge->AddComponent<engine::Image>()->SetColor({0.0f, 1.0f, 0.0f, 1.0f});
  panel->GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
  panel->GetTransform().SetLocalPosition({360.0f, 900.0f, 0.0f});
  const engine::Texture frame = DrawFrame();
  const engine::UiRect half{{260.0f, 850.0f}, {200.0f, 100.0f}};
  const PixelCount red = CountPixels(frame, half, [](const Rgba& p) { return p.r > 200 && p.g < 50; });
  const PixelCount green = CountPixels(frame, {{450.0f, 940.0f}, {20.0f, 20.0f}}, [](const Rgba& p) { return p.g > 200 && p.r < 50; });
  EXPECT_EQ(red.outside, 0);
  EXPECT_EQ(red.inside, 200 * 100 - 10 * 10);  // a quarter of the badge lies over the panel
  EXPECT_EQ(green.inside, 20 * 20);
}

// Alpha blends over what is below; a canvas of higher sort order covers one of lower order,
// whatever order they were made in.
TEST_F(WidgetDrawingTest, TranslucentImagesBlendAndHigherSortOrderDrawsOnTop) {
  GameObject* top = Canvas(5);
  GameObject* bottom = Canvas(0);
  Widget(bottom, "Back", {360.0f, 640.0f}, {720.0f, 1280.0f})->AddComponent<engine::Image>()->SetColor({0, 0, 1, 1});
  Widget(top, "Front", {200.0f, 640.0f}, {100.0f, 100.0f})->AddComponent<engine::Image>()->SetColor({1, 1, 1, 1});
  Widget(top, "Veil", {500.0f, 640.0f}, {100.0f, 100.0f})->AddComponent<engine::Image>()->SetColor({1, 0, 0, 0.5f});
  const engine::Texture frame = DrawFrame();
  const Rgba front = PixelAt(frame, glm::vec2(200.0f, 640.0f));
  EXPECT_EQ(front.r, 255);
  EXPECT_EQ(front.b, 255);
  const Rgba veil = PixelAt(frame, glm::vec2(500.0f, 640.0f));
  EXPECT_NEAR(veil.r, 128, 2);
  EXPECT_NEAR(veil.b, 128, 2);
  const Rgba back = PixelAt(frame, glm::vec2(360.0f, 100.0f));
  EXPECT_EQ(back.b, 255);
  EXPECT_EQ(back.r, 0);
}

// Inactive objects and disabled images are not drawn.
TEST_F(WidgetDrawingTest, InactiveAndDisabledWidgetsAreNotDrawn) {
  GameObject* canvas = Canvas();
  GameObject* hidden = Widget(canvas, "Hidden", {200.0f, 640.0f}, {100.0f, 100.0f});
  hidden->AddComponent<engine::Image>();
  hidden->SetActive(false);
  GameObject* off = Widget(canvas, "Off", {500.0f, 640.0f}, {100.0f, 100.0f});
  off->AddComponent<engine::Image>()->SetEnabled(false);
  const engine::Texture frame = DrawFrame();
  const PixelCount white = CountPixels(frame, {{0, 0}, {720, 1280}}, Bright);
  EXPECT_EQ(white.inside, 0);
}

// The focused field shows a caret after its text; it moves with the caret position.
TEST_F(WidgetDrawingTest, FocusedInputFieldDrawsACaretAtTheCaretPosition) {
  GameObject* canvas = Canvas();
  GameObject* fieldObject = Widget(canvas, "Field", {360.0f, 640.0f}, {600.0f, 100.0f});
  auto* field = fieldObject->AddComponent<engine::InputField>();
  GameObject* label = Widget(fieldObject, "Text", {300.0f, 50.0f}, {600.0f, 100.0f});
  auto* text = label->AddComponent<engine::Text>();
  text->SetAlignment(engine::Text::Alignment::MiddleLeft);
  field->SetTextComponent(text);
  field->SetText("WWWW");
  const engine::UiRect rect = ScreenRect(label);
  // Ink per column band: the caret is the only ink right of the text when it sits at the end.
  auto inkRightOf = [&](const engine::Texture& frame, float x) {
    return CountPixels(frame, {{x, rect.min.y}, {rect.Max().x - x, rect.size.y}}, Bright).inside;
  };
  const engine::Texture unfocused = DrawFrame();
  const PixelCount textInk = CountPixels(unfocused, rect, Bright);
  ASSERT_GT(textInk.inside, 0);
  float textRight = rect.min.x;
  for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.Max().x); ++x)
    if (CountPixels(unfocused, {{static_cast<float>(x), rect.min.y}, {1.0f, rect.size.y}}, Bright).inside > 0)
      textRight = static_cast<float>(x + 1);
  EXPECT_EQ(inkRightOf(unfocused, textRight), 0);

  field->SetFocused(true);
  ASSERT_TRUE(field->IsFocused());
  // The caret blinks; within a second of frames it shows.
  int caretInk = 0;
  for (int i = 0; i < 60 && caretInk == 0; ++i) caretInk = inkRightOf(DrawFrame(), textRight);
  EXPECT_GT(caretInk, 20);
}

// A texture from the resources tints with the image's colour, upright (its top row at the
// top); a missing one is reported once and the image drawn in plain colour.
TEST_F(WidgetDrawingTest, ImageTexturesLoadFromResourcesUpright) {
  const auto root = std::filesystem::temp_directory_path() / ("bikerace-render-textures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "UI");
  // 2 x 2: red over green on the left, blue over white on the right.
  std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
  ASSERT_TRUE(engine::Screenshot::SavePng(engine::Texture(2, 2, pixels), (root / "UI" / "Quad.png").string()));
  engine::ResourceRoots::Prepend(root);

  GameObject* canvas = Canvas();
  auto* textured = Widget(canvas, "Textured", {200.0f, 640.0f}, {200.0f, 200.0f})->AddComponent<engine::Image>();
  textured->SetTexturePath("UI/Quad");
  textured->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
  auto* missing = Widget(canvas, "Missing", {500.0f, 640.0f}, {100.0f, 100.0f})->AddComponent<engine::Image>();
  missing->SetTexturePath("UI/NotThere");
  missing->SetColor({1.0f, 1.0f, 0.0f, 1.0f});
  engine::LogRecorder log;
  const engine::Texture frame = DrawFrame();
  DrawFrame();
  engine::ResourceRoots::ResetToDefaults();
  std::filesystem::remove_all(root);

  auto expectColour = [&](glm::vec2 at, int r, int g, int b) {
    const Rgba p = PixelAt(frame, at);
    EXPECT_NEAR(p.r, r, 40) << at.x << "," << at.y;
    EXPECT_NEAR(p.g, g, 40) << at.x << "," << at.y;
    EXPECT_NEAR(p.b, b, 40) << at.x << "," << at.y;
  };
  expectColour({120.0f, 720.0f}, 255, 0, 0);    // upper left
  expectColour({120.0f, 560.0f}, 0, 255, 0);    // lower left
  expectColour({280.0f, 720.0f}, 0, 0, 255);    // upper right
  expectColour({280.0f, 560.0f}, 255, 255, 255);
  expectColour({500.0f, 640.0f}, 255, 255, 0);  // plain colour
  const auto lines = log.Texts();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("UI/NotThere") != std::string::npos; }),
            1);
}

// Resource images go through the same decode as downloads: PNG of 16-bit channels and JPEG
// draw in their colours; a file of another format, even named .png, is one error line and the
// image's plain colour.
TEST_F(WidgetDrawingTest, ResourceImagesArePngOrJpegAndAnythingElseIsReportedOnce) {
  const auto root = std::filesystem::temp_directory_path() / ("bikerace-render-image-formats-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "UI");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(root / "UI" / name, std::ios::binary) << bytes;
  };
  TestMedia::PngImage deep;
  deep.width = deep.height = 4;
  deep.bitDepth = 16;
  deep.colourType = 2;
  for (int i = 0; i < 16; ++i) deep.samples.insert(deep.samples.end(), {0xFFFF, 0x8080, 0x0000});  // orange
  write("Deep.png", TestMedia::Png(deep));
  std::vector<std::uint8_t> teal;
  for (int i = 0; i < 16 * 16; ++i) teal.insert(teal.end(), {0, 128, 128});
  write("Photo.jpg", TestMedia::Jpeg(16, 16, 3, teal));
  write("Fake.png", "P6\n2 2\n65535\n" + std::string(2 * 2 * 3 * 2, '\x40'));  // a 16-bit PPM
  engine::ResourceRoots::Prepend(root);

  GameObject* canvas = Canvas();
  const std::pair<const char*, glm::vec2> images[] = {
      {"UI/Deep", {150.0f, 640.0f}}, {"UI/Photo", {360.0f, 640.0f}}, {"UI/Fake", {570.0f, 640.0f}}};
  for (const auto& [path, at] : images) {
    auto* image = Widget(canvas, path, at, {100.0f, 100.0f})->AddComponent<engine::Image>();
    image->SetTexturePath(path);
    image->SetColor({1.0f, 1.0f, 0.0f, 1.0f});  // yellow tint: the fake one shows yellow
  }
  engine::LogRecorder log;
  const engine::Texture frame = DrawFrame();
  DrawFrame();
  engine::ResourceRoots::ResetToDefaults();
  std::filesystem::remove_all(root);

  auto expectColour = [&](glm::vec2 at, int r, int g, int b) {
    const Rgba p = PixelAt(frame, at);
    EXPECT_NEAR(p.r, r, 6) << at.x;
    EXPECT_NEAR(p.g, g, 6) << at.x;
    EXPECT_NEAR(p.b, b, 6) << at.x;
  };
  expectColour(images[0].second, 255, 128, 0);
  expectColour(images[1].second, 0, 128, 0);  // teal under a yellow tint
  expectColour(images[2].second, 255, 255, 0);
  const auto errors = log.Texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("Fake.png: image could not be read: not a PNG or JPEG file"), std::string::npos) << errors[0];
}

// When an atlas fills up and grows, glyphs placed before keep drawing the same.
TEST_F(WidgetDrawingTest, GlyphsDrawTheSameAfterTheirAtlasGrows) {
  GameObject* canvas = Canvas();
  GameObject* widget = Widget(canvas, "Label", {360.0f, 640.0f}, {700.0f, 200.0f});
  auto* text = widget->AddComponent<engine::Text>();
  text->SetFontSize(90);
  text->SetText("Ab9");
  const engine::Texture before = DrawFrame();
  // Hundreds of other characters at the same size need more room than the first texture has
  // (2048 x 1024 texels at 90 pixels: about 340 glyphs).
  std::string many;
  for (char32_t c = 0x400; c < 0x4FF; ++c) engine::Utf8::Append(many, c);
  for (char32_t c = 0x21; c < 0x7E; ++c) engine::Utf8::Append(many, c);
  for (char32_t c = 0x100; c < 0x250; ++c) engine::Utf8::Append(many, c);  // ~900 in all
  text->SetText(many);
  DrawFrame();
  text->SetText("Ab9");
  const engine::Texture after = DrawFrame();
  const engine::UiRect rect = ScreenRect(widget);
  int differing = 0;
  for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.Max().y); ++y)
    for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.Max().x); ++x)
      if (PixelAt(before, x, y).r != PixelAt(after, x, y).r) ++differing;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(CountPixels(after, rect, Bright).inside, 500);
}

// DejaVu Sans covers the Latin, Greek and Cyrillic names the game gives riders.
TEST(FontTest, DefaultFontHasGlyphsForLatinGreekAndCyrillicNames) {
  auto font = engine::Font::LoadDefault();
  ASSERT_TRUE(font->IsValid());
  for (char32_t c : {U'A', U'é', U'Ł', U'ğ', U'Δ', U'ή', U'И', U'в'}) EXPECT_NE(font->Find(c).glyph, 0) << int(c);
  EXPECT_EQ(font->Find(U'\U000F0000').glyph, 0);  // private use: the missing-glyph box
  EXPECT_GT(font->Advance(font->Find(U'W'), 32.0f), font->Advance(font->Find(U'i'), 32.0f));
}

}  // namespace
