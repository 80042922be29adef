#include "engine/render/GlyphAtlasSet.h"

#include <algorithm>

namespace engine {

GlyphAtlasSet::GlyphAtlasSet() : GlyphAtlasSet(Font::LoadDefault()) {}

GlyphAtlasSet::GlyphAtlasSet(std::shared_ptr<const Font> font) : m_font(std::move(font)) {}

GlyphAtlas& GlyphAtlasSet::ForSize(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  Entry& entry = m_atlases[pixelSize];
  if (!entry.atlas) entry.atlas = std::make_unique<GlyphAtlas>(m_font, pixelSize);
  entry.lastUsed = m_frame;
  return *entry.atlas;
}

void GlyphAtlasSet::EndFrame(int unusedFrames) {
  ++m_frame;
  std::erase_if(m_atlases, [&](const auto& item) { return m_frame - item.second.lastUsed > unusedFrames; });
}

}  // namespace engine
