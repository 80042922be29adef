#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// The immediate-mode GUI of a frame: components that override OnGUI make their controls anew in
// every GUI pass, and the renderer draws them over the widget layers. Controls are laid out
// automatically, one under the other from the screen's top-left corner, in the order they were
// made. The pass runs only when the frame is drawn; nothing of it survives into the next frame.
class GuiLayout {
 public:
  struct LabelEntry {
    std::string text;  // UTF-8, may hold line breaks
    int fontSize = 14;  // pixels
    Color color;
  };

  static GuiLayout& Current();

  // A label for this pass; `fontSize` in pixels, 1 to 512 (clamped).
  static void Label(std::string_view text, int fontSize = 14, const Color& color = Color{1.0f, 1.0f, 1.0f, 1.0f});

  // Forgets the last pass's controls; the engine calls it before every GUI pass.
  void BeginPass();
  std::span<const LabelEntry> Labels() const { return {m_labels.data(), m_used}; }

 private:
  std::vector<LabelEntry> m_labels;
  std::size_t m_used = 0;  // entries of this pass; the rest keep their strings' storage for reuse
};

}  // namespace engine
