#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

// One glyph atlas per pixel size over the default font, made on first use. Sizes not used for a
// while are dropped, so resizing the window or scaling a canvas does not pile up textures.
class GlyphAtlasSet {
 public:
  GlyphAtlasSet();
  explicit GlyphAtlasSet(std::shared_ptr<const Font> font);

  bool HasFont() const { return m_font && m_font->IsValid(); }
  // Sizes are clamped to 1..512 pixels.
  GlyphAtlas& ForSize(int pixelSize);
  // Rasterises the characters of `utf8` in every atlas, those made later included.
  void Prepare(std::string_view utf8);
  // Drops atlases unused for `unusedFrames` frames; call once per frame.
  void EndFrame(int unusedFrames = 600);
  std::size_t AtlasCount() const { return m_atlases.size(); }

 private:
  struct Entry {
    std::unique_ptr<GlyphAtlas> atlas;
    std::int64_t lastUsed = 0;
  };
  std::shared_ptr<const Font> m_font;
  std::map<int, Entry> m_atlases;
  std::vector<char32_t> m_prepared;  // sorted
  std::int64_t m_frame = 0;
};

}  // namespace engine
