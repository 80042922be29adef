/*
 * Turns laid-out widgets and GUI labels into textured quads for the batch. Draw goes through the
 * roots in order, DrawRoot handles the widgets' components, and DrawText lays out and places a
 * text with its outline and caret. Widget positions go from local space to the canvas and then by
 * the root's scale to screen pixels, with y up. The layout and cut buffers are shared between
 * texts, so a layout holds only until the next one is made.
 */
#include "engine/render/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/GlyphAtlasSet.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/TextFit.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/GuiLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiPlacement.h"
#include "engine/ui/UiRoot.h"

namespace engine {
namespace {

constexpr double kCaretBlinkSeconds = 0.5;  // on for half a second, off for half a second
constexpr float kCaretWidth = 3.0f;         // reference pixels
constexpr float kGuiMargin = 4.0f;          // screen pixels around and between GUI controls

glm::vec2 ToScreen(const glm::mat4& toCanvas, float scale, glm::vec2 local) {
  const glm::vec4 canvas = toCanvas * glm::vec4(local, 0.0f, 1.0f);
  return glm::vec2(canvas.x, canvas.y) * scale;
}

// Corners run bottom-left, top-left, top-right, bottom-right. The snap is added after scaling, so
// it is in screen pixels.
QuadBatch::Corners ScreenCorners(const glm::mat4& toCanvas, float scale, glm::vec2 min, glm::vec2 max,
                                 glm::vec2 snap) {
  return {ToScreen(toCanvas, scale, min) + snap, ToScreen(toCanvas, scale, {min.x, max.y}) + snap,
          ToScreen(toCanvas, scale, max) + snap, ToScreen(toCanvas, scale, {max.x, min.y}) + snap};
}

// Column and row of an alignment as fractions: x from the left, y from the top.
glm::vec2 AlignmentFractions(Text::Alignment alignment) {
  // Counts on the values running row by row, three to a row: value 5 is column 2, row 1, giving
  // (1.0, 0.5), the right edge at middle height.
  const int value = static_cast<int>(alignment);
  return glm::vec2(static_cast<float>(value % 3) * 0.5f, static_cast<float>(value / 3) * 0.5f);
}

// The Text an input field shows its content through: its text component, else one in its tree
// that shows the same text.
const Text* ShownText(const InputField& field) {
  if (const Text* text = field.TextComponent()) return text;
  const Text* found = nullptr;
  field.GetGameObject().ForEachInTree(
      [&](GameObject& object) {
        // Keeps the first match in the walk. The placeholder is passed over, as its text could
        // equal the field's without being its content.
        if (found) return;
        if (const Text* text = object.GetComponent<Text>(); text && text != field.Placeholder() &&
                                                            text->GetText() == field.GetText())
          found = text;
      },
      false);
  return found;
}

}  // namespace

UiDrawer::UiDrawer(QuadBatch& batch, GlyphAtlasSet& glyphs, TextureCache& textures)
    : m_batch(batch), m_glyphs(glyphs), m_textures(textures) {}

void UiDrawer::Draw(World& world, int screenWidth, int screenHeight, double seconds) {
  UiRoot::CollectInDrawOrder(world, m_roots);
  // At 0.7 s the remainder is 0.7 and the caret is off; at 1.2 s it is 0.2 and the caret is on.
  const bool caretOn = std::fmod(seconds, 2.0 * kCaretBlinkSeconds) < kCaretBlinkSeconds;
  for (const UiRoot* root : m_roots) DrawRoot(*root, screenWidth, screenHeight, caretOn);
}

void UiDrawer::DrawRoot(const UiRoot& root, int screenWidth, int screenHeight, bool caretOn) {
  const float scale = root.ScaleFactor(screenWidth, screenHeight);
  // The focused field whose caret goes with the next drawing of its shown text.
  const InputField* caretField = nullptr;
  const Text* caretText = nullptr;
  root.ForEachWidget(screenWidth, screenHeight, [&](GameObject& object, const UiPlacement& placement) {
    for (const auto& component : object.Components()) {
      if (!component->IsEnabled()) continue;
      if (const auto* image = dynamic_cast<const Image*>(component.get())) {
        const unsigned int texture = m_textures.Get(image->TexturePath());
        m_batch.Add(texture,
                    ScreenCorners(placement.toCanvas, scale, placement.rect.min, placement.rect.Max(), glm::vec2(0.0f)),
                    glm::vec2(0.0f), glm::vec2(1.0f), image->GetColor());
      } else if (const auto* text = dynamic_cast<const Text*>(component.get())) {
        // The caret is drawn only if this Text comes after its field in the walk, as caretText is
        // set when the field is reached.
        DrawText(*text, placement, scale, text == caretText ? caretField : nullptr);
      } else if (const auto* field = dynamic_cast<const InputField*>(component.get())) {
        if (field->IsFocused() && caretOn) {
          caretField = field;
          caretText = ShownText(*field);
        }
      }
    }
  });
}

// A font size of 18 at scale 1.25 is 22.5 and rounds to 23.
int UiDrawer::TextPixels(const Text& text, float scale) {
  return static_cast<int>(std::lround(static_cast<float>(text.FontSize()) * scale));
}

float UiDrawer::LayOutText(const Text& text, GlyphAtlas& atlas, float width, bool caret, GlyphAtlas::Layout& layout,
                           std::string& cut) {
  // For font size 20 and a 30-pixel atlas this is 0.667, so a width of 200 reference pixels is 300
  // atlas pixels. Shrinkable text laid out 400 wide then gets a fit of 0.75, and 0.5 is returned.
  const float perPixel = static_cast<float>(text.FontSize()) / static_cast<float>(atlas.PixelSize());
  const float align = AlignmentFractions(text.GetAlignment()).x;
  // The caret's stops are those of the whole text: a field being typed in is shrunk, never cut.
  if (text.ShrinkToFit())
    return perPixel * TextFit::Fit(atlas, text.GetText(), align, width / perPixel, layout, cut, !caret);
  atlas.LayOut(text.GetText(), align, layout);
  return perPixel;
}

void UiDrawer::DrawText(const Text& text, const UiPlacement& placement, float scale, const InputField* caretField) {
  if (!m_glyphs.HasFont() || text.FontSize() <= 0 || scale <= 0.0f) return;
  // An empty text still goes on when it has the caret, so an empty focused field shows one.
  if (text.GetText().empty() && !caretField) return;
  // Glyphs are rasterised at the size they cover on the screen (tweened scales aside), so one
  // atlas serves each text size.
  GlyphAtlas& atlas = m_glyphs.ForSize(TextPixels(text, scale));
  const glm::vec2 align = AlignmentFractions(text.GetAlignment());
  const UiRect& rect = placement.rect;
  const float perPixel = LayOutText(text, atlas, rect.size.x, caretField != nullptr, m_layout, m_cut);

  const glm::vec2 block = m_layout.size * perPixel;
  // The block hangs down from topLeft. In a rectangle 100 high with its top at 100, a block 20
  // high aligned to the middle starts at 100 - 80 * 0.5 = 60 and ends at 40.
  const glm::vec2 topLeft(rect.min.x + (rect.size.x - block.x) * align.x,
                          rect.Max().y - (rect.size.y - block.y) * align.y);
  // Whole screen pixels for the block, so glyphs are not smeared across two.
  const glm::vec2 origin = ToScreen(placement.toCanvas, scale, topLeft);
  // Outline, text and caret get the same shift, so they stay in line with one another.
  const glm::vec2 snap = glm::round(origin) - origin;

  const unsigned int texture = atlas.Texture();
  // The rim: the glyphs in the outline colour, shifted eight ways, under the text itself.
  if (text.OutlineColor().a > 0.0f && text.OutlineWidth() > 0.0f) {
    // 0.7071 is about 1 / sqrt(2), so the diagonal copies lie as far out as the straight ones:
    // width 2 gives 1.414 along both axes.
    const float w = text.OutlineWidth(), d = w * 0.7071f;
    const glm::vec2 shifts[] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
    for (const glm::vec2& shift : shifts)
      for (const GlyphAtlas::PlacedGlyph& glyph : m_layout.glyphs) {
        const glm::vec2 min = topLeft + shift + glyph.min * perPixel;
        const glm::vec2 max = min + glyph.size * perPixel;
        m_batch.Add(texture, ScreenCorners(placement.toCanvas, scale, min, max, snap), glyph.uvMin, glyph.uvMax,
                    text.OutlineColor());
      }
  }
  for (const GlyphAtlas::PlacedGlyph& glyph : m_layout.glyphs) {
    const glm::vec2 min = topLeft + glyph.min * perPixel;
    const glm::vec2 max = min + glyph.size * perPixel;
    m_batch.Add(texture, ScreenCorners(placement.toCanvas, scale, min, max, snap), glyph.uvMin, glyph.uvMax,
                text.GetColor());
  }
  if (caretField) {
    // A caret position past the laid-out stops lands on the last one. The layout must hold at
    // least one stop, as size() - 1 would wrap around on zero.
    const std::size_t stop = std::min(caretField->CaretPosition(), m_layout.caretStops.size() - 1);
    const glm::vec2 pen = topLeft + m_layout.caretStops[stop] * perPixel;
    const float lineHeight = (atlas.Metrics().ascent + atlas.Metrics().descent) * perPixel;
    m_batch.Add(0,
                ScreenCorners(placement.toCanvas, scale, glm::vec2(pen.x, pen.y - lineHeight),
                              glm::vec2(pen.x + kCaretWidth, pen.y), snap),
                glm::vec2(0.0f), glm::vec2(1.0f), text.GetColor());
  }
}

void UiDrawer::DrawGui(const GuiLayout& gui, int screenHeight) {
  glm::vec2 pen(kGuiMargin, static_cast<float>(screenHeight) - kGuiMargin);
  for (const GuiLayout::LabelEntry& label : gui.Labels()) {
    const glm::vec2 size = DrawScreenText(label.text, label.fontSize, pen, label.color);
    // An empty label still takes up its font size: at 16 the pen drops 20 pixels, while a block 19
    // high drops it 23.
    pen.y -= std::max(size.y, static_cast<float>(label.fontSize)) + kGuiMargin;
  }
}

glm::vec2 UiDrawer::DrawScreenText(std::string_view utf8, int pixelSize, glm::vec2 topLeft, const Color& color) {
  if (!m_glyphs.HasFont()) return glm::vec2(0.0f);
  GlyphAtlas& atlas = m_glyphs.ForSize(pixelSize);
  atlas.LayOut(utf8, 0.0f, m_layout);
  const unsigned int texture = atlas.Texture();
  // Atlas pixels map one to one to screen pixels here, so a whole-pixel origin keeps glyphs from
  // being smeared.
  const glm::vec2 origin = glm::round(topLeft);
  for (const GlyphAtlas::PlacedGlyph& glyph : m_layout.glyphs)
    m_batch.AddRect(texture, origin + glyph.min, origin + glyph.min + glyph.size, glyph.uvMin, glyph.uvMax, color);
  return m_layout.size;
}

}  // namespace engine
