#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

// An axis-aligned box in world or local space, kept as its two corners.
struct Bounds {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  static Bounds FromCenterSize(const glm::vec3& center, const glm::vec3& size) {
    return Bounds{center - 0.5f * size, center + 0.5f * size};
  }
  glm::vec3 Center() const { return 0.5f * (min + max); }
  glm::vec3 Size() const { return max - min; }
  glm::vec3 Extents() const { return 0.5f * (max - min); }
  bool Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  bool Intersects(const Bounds& other) const {
    return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y && max.y >= other.min.y &&
           min.z <= other.max.z && max.z >= other.min.z;
  }
  void Encapsulate(const glm::vec3& p);
  // The box around this box after `matrix` (its eight corners transformed).
  Bounds Transformed(const glm::mat4& matrix) const;
};

}  // namespace engine
