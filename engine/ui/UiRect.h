#pragma once

#include <glm/vec2.hpp>

namespace engine {

// An axis-aligned rectangle in pixels, y up: `min` is the bottom-left corner.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 Max() const { return min + size; }
  glm::vec2 Center() const { return min + size * 0.5f; }
  // Half-open, so two rectangles that share an edge never both contain a point of it.
  bool Contains(const glm::vec2& point) const {
    return point.x >= min.x && point.y >= min.y && point.x < min.x + size.x && point.y < min.y + size.y;
  }
  bool operator==(const UiRect&) const = default;
};

}  // namespace engine
