/*
 * Caches atlases by clamped pixel size, with Prepare filling those that exist and ForSize filling
 * a new one from the stored characters. ForSize stamps the frame that EndFrame measures age from.
 * EndFrame may destroy an atlas, so a returned reference should be fetched again each frame.
 */
#include "engine/render/GlyphAtlasSet.h"

#include <algorithm>

#include "engine/core/Utf8.h"

namespace engine {

GlyphAtlasSet::GlyphAtlasSet() : GlyphAtlasSet(Font::LoadDefault()) {}

GlyphAtlasSet::GlyphAtlasSet(std::shared_ptr<const Font> font) : m_font(std::move(font)) {}

GlyphAtlas& GlyphAtlasSet::ForSize(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  Entry& entry = m_atlases[pixelSize];
  if (!entry.atlas) {
    entry.atlas = std::make_unique<GlyphAtlas>(m_font, pixelSize);
    for (char32_t c : m_prepared) entry.atlas->Get(c);
  }
  entry.lastUsed = m_frame;
  return *entry.atlas;
}

void GlyphAtlasSet::Prepare(std::string_view utf8) {
  if (!HasFont()) return;
  for (std::size_t offset = 0; offset < utf8.size();) {
    std::size_t length = 1;
    const char32_t c = Utf8::DecodeAt(utf8, offset, length);
    offset += length;
    if (c == U'\n') continue;
    // The search finds both a duplicate and the insertion point that keeps the list sorted.
    const auto at = std::lower_bound(m_prepared.begin(), m_prepared.end(), c);
    if (at != m_prepared.end() && *at == c) continue;
    m_prepared.insert(at, c);
    for (auto& [size, entry] : m_atlases) entry.atlas->Get(c);
  }
}

void GlyphAtlasSet::EndFrame(int unusedFrames) {
  ++m_frame;
  // With the default 600, an atlas last used in frame 10 survives frame 610 and goes in frame 611.
  std::erase_if(m_atlases, [&](const auto& item) { return m_frame - item.second.lastUsed > unusedFrames; });
}

}  // namespace engine
