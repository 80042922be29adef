#include "engine/render/TextFit.h"

#include <algorithm>

#include "engine/core/Utf8.h"

namespace engine {

float TextFit::Fit(GlyphAtlas& atlas, std::string_view utf8, float horizontalAlign, float widthPixels,
                   GlyphAtlas::Layout& layout, std::string& cut, bool mayCut) {
  atlas.LayOut(utf8, horizontalAlign, layout);
  if (layout.size.x <= widthPixels || layout.size.x <= 0.0f) return 1.0f;
  const float shrink = std::max(widthPixels, 0.0f) / layout.size.x;
  if (shrink >= kMinScale || !mayCut || utf8.find('\n') != std::string_view::npos) return shrink;

  // The most characters that leave room for the ellipsis at the smallest size; the pen before
  // each character is where the cut would end.
  const float room = std::max(widthPixels, 0.0f) / kMinScale - atlas.Get(kEllipsis).advance;
  std::size_t keep = 0;
  while (keep + 1 < layout.caretStops.size() && layout.caretStops[keep + 1].x <= room) ++keep;
  std::size_t bytes = Utf8::OffsetOfCharacter(utf8, keep);
  while (bytes > 0 && utf8[bytes - 1] == ' ') --bytes;  // "Night…", not "Night …"
  cut.assign(utf8.substr(0, bytes));
  Utf8::Append(cut, kEllipsis);
  atlas.LayOut(cut, horizontalAlign, layout);
  return std::min(1.0f, std::max(widthPixels, 0.0f) / std::max(layout.size.x, 1.0f));
}

}  // namespace engine
