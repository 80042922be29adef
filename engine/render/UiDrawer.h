#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Color.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

class GlyphAtlasSet;
class GuiLayout;
class InputField;
class QuadBatch;
class Text;
class TextureCache;
class UiRoot;
class World;
struct UiPlacement;

// Draws the widget layers over the 3D view: every active UiRoot in sort order, each widget's
// images and texts in hierarchy order, and the caret of the focused input field. Widgets are
// laid out by the widget model (anchors, tweens); this only turns their placements into quads,
// scaled from reference pixels to the screen by each root's scale factor.
class UiDrawer {
 public:
  UiDrawer(QuadBatch& batch, GlyphAtlasSet& glyphs, TextureCache& textures);

  // `seconds` runs the caret's blink.
  void Draw(World& world, int screenWidth, int screenHeight, double seconds);
  // The immediate-mode GUI's labels, one under the other from the top-left corner.
  void DrawGui(const GuiLayout& gui, int screenHeight);
  // Plain text in screen pixels from `topLeft` (y up), for the overlay; inside a Begin/End of
  // the batch. Returns the size of the laid-out block in pixels.
  glm::vec2 DrawScreenText(std::string_view utf8, int pixelSize, glm::vec2 topLeft, const Color& color);

  // The atlas size a widget's text is drawn with, `scale` screen pixels per reference pixel.
  static int TextPixels(const Text& text, float scale);
  // Lays a widget's text out as it is drawn in a rectangle `width` reference pixels wide (shrunk
  // or cut short to fit when it asks; only shrunk while it shows the caret); returns reference
  // pixels per atlas pixel. `cut` holds a shortened text.
  static float LayOutText(const Text& text, GlyphAtlas& atlas, float width, bool caret, GlyphAtlas::Layout& layout,
                          std::string& cut);

 private:
  void DrawRoot(const UiRoot& root, int screenWidth, int screenHeight, bool caretOn);
  void DrawText(const Text& text, const UiPlacement& placement, float scale, const InputField* caretField);

  QuadBatch& m_batch;
  GlyphAtlasSet& m_glyphs;
  TextureCache& m_textures;
  std::vector<UiRoot*> m_roots;
  GlyphAtlas::Layout m_layout;  // reused between texts
  std::string m_cut;            // a text cut short to fit, reused
};

}  // namespace engine
