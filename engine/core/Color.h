#pragma once

namespace engine {

// A colour with four float channels in [0, 1] (alpha 1 is opaque).
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  bool operator==(const Color&) const = default;
};

}  // namespace engine
