#pragma once

#include <array>
#include <cstdint>

namespace engine {

// Which of the 32 object layers collide with which: a symmetric table, every pair colliding at
// first. Sweeps, trigger overlaps and the simulation consult it; ray casts take their own mask.
class LayerCollisionMatrix {
 public:
  static constexpr int kLayerCount = 32;

  LayerCollisionMatrix() { m_masks.fill(0xFFFFFFFFu); }

  bool Collides(int a, int b) const { return (m_masks[Index(a)] >> Index(b)) & 1u; }
  void SetCollides(int a, int b, bool collide);
  // The layers that `layer` collides with, one bit per layer.
  std::uint32_t Mask(int layer) const { return m_masks[Index(layer)]; }
  // Bumped on every change, so that the physics world refilters its objects once.
  std::uint64_t Version() const { return m_version; }

 private:
  static int Index(int layer) { return layer & (kLayerCount - 1); }

  std::array<std::uint32_t, kLayerCount> m_masks{};
  std::uint64_t m_version = 0;
};

}  // namespace engine
