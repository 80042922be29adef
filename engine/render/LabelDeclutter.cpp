#include "engine/render/LabelDeclutter.h"

#include <algorithm>
#include <numeric>

namespace engine {

void LabelDeclutter::Clear() {
  m_labels.clear();
  m_shown.clear();
}

void LabelDeclutter::Offer(const Box& box, float depth, bool shownBefore) {
  m_labels.push_back(Label{box, depth, shownBefore, false});
}

void LabelDeclutter::Resolve() {
  m_order.resize(m_labels.size());
  std::iota(m_order.begin(), m_order.end(), std::size_t{0});
  // std::sort, not std::stable_sort: the stable one takes a buffer from the heap every call.
  auto rank = [&](std::size_t i) { return m_labels[i].depth - (m_labels[i].shownBefore ? kDepthLead : 0.0f); };
  std::sort(m_order.begin(), m_order.end(),
            [&](std::size_t a, std::size_t b) { return rank(a) < rank(b) || (rank(a) == rank(b) && a < b); });
  m_shown.clear();
  // A handful of labels a frame: testing each against those kept is cheaper than any index.
  for (std::size_t index : m_order) {
    Label& label = m_labels[index];
    Box room = label.box;
    if (!label.shownBefore) {
      room.min -= glm::vec2(kClearPixels);
      room.max += glm::vec2(kClearPixels);
    }
    label.shown = std::none_of(m_shown.begin(), m_shown.end(), [&](const Box& kept) { return kept.Overlaps(room); });
    if (label.shown) m_shown.push_back(label.box);
  }
}

}  // namespace engine
