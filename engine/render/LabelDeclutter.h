#pragma once

#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// Keeps labels in the world readable where their objects crowd together on screen (riders side
// by side on a start grid, a row behind another): of labels whose screen boxes overlap, the one
// nearest the camera is shown and the others hidden for the frame. A hidden label blocks nothing,
// so a label it overlapped may still show. Riders jostle, so the choice holds a little: a label
// shown last frame goes before one that was not unless that one is kDepthLead nearer, and a
// hidden label comes back only once it is kClearPixels clear of those shown. Reused frame to
// frame: it allocates only when more labels are offered than ever before.
class LabelDeclutter {
 public:
  struct Box {
    glm::vec2 min{0.0f};  // screen pixels
    glm::vec2 max{0.0f};
    bool Overlaps(const Box& other) const {
      return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
    }
  };

  static constexpr float kDepthLead = 1.5f;    // world units along the view
  static constexpr float kClearPixels = 6.0f;

  void Clear();
  // A label's box on screen, its depth along the view and whether it showed last frame; its
  // index is the count offered before.
  void Offer(const Box& box, float depth, bool shownBefore = false);
  // Decides which are shown; ties in depth go to the label offered first.
  void Resolve();
  std::size_t Count() const { return m_labels.size(); }
  bool Shown(std::size_t index) const { return m_labels[index].shown; }
  // The boxes of the labels shown, in the order decided (nearest first).
  const std::vector<Box>& ShownBoxes() const { return m_shown; }

 private:
  struct Label {
    Box box;
    float depth;
    bool shownBefore;
    bool shown;
  };
  std::vector<Label> m_labels;
  std::vector<std::size_t> m_order;
  std::vector<Box> m_shown;
};

}  // namespace engine
