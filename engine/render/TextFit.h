#pragma once

#include <string>
#include <string_view>

#include "engine/render/GlyphAtlas.h"

namespace engine {

// Fits a single line into a width: as it is when it fits, else drawn smaller down to kMinScale
// of its size, else cut short with "…" at that size. Text with line breaks, and text that may
// not be cut (a field being typed in, whose caret goes by the whole text), is only shrunk.
class TextFit {
 public:
  static constexpr float kMinScale = 0.6f;
  static constexpr char32_t kEllipsis = U'\u2026';

  // Lays out `utf8` (or its cut, made in `cut`, whose storage is reused) with `atlas` into
  // `layout` and returns the scale to draw it at, at most 1, so that layout.size.x * scale is at
  // most `widthPixels` (atlas pixels) where it can be.
  static float Fit(GlyphAtlas& atlas, std::string_view utf8, float horizontalAlign, float widthPixels,
                   GlyphAtlas::Layout& layout, std::string& cut, bool mayCut = true);
};

}  // namespace engine
