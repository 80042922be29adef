/*
 * Collects a pass's labels in a list that restarts by count, so old entries are overwritten in
 * place.
 */
#include "engine/ui/GuiLayout.h"

#include <algorithm>

#include "engine/app/Engine.h"

namespace engine {

GuiLayout& GuiLayout::Current() { return Engine::Current().GetGui(); }

void GuiLayout::Label(std::string_view text, int fontSize, const Color& color) {
  GuiLayout& gui = Current();
  // Grows only when this pass makes more labels than any before it.
  if (gui.m_used == gui.m_labels.size()) gui.m_labels.emplace_back();
  LabelEntry& entry = gui.m_labels[gui.m_used++];
  entry.text.assign(text);
  entry.fontSize = std::clamp(fontSize, 1, 512);
  entry.color = color;
}

void GuiLayout::BeginPass() { m_used = 0; }

}  // namespace engine
