#pragma once

#include <string>

#include "engine/image/Texture.h"

namespace engine {

// Pictures of what the renderer drew, for --screenshot and for tests that check pixels.
class Screenshot {
 public:
  // The current GL framebuffer's `width` x `height` pixels from the bottom-left corner, as RGBA
  // rows from the top (the order image files use). Call after drawing and before presenting.
  static Texture ReadFramebuffer(int width, int height);
  // Writes a PNG, creating missing parent folders; false with an error line on failure.
  static bool SavePng(const Texture& image, const std::string& path);
};

}  // namespace engine
