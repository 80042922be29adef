#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/image/Texture.h"

namespace engine {

// PNG through libpng's simplified reader: every colour type and bit depth comes out as 8-bit
// RGBA (palettes and transparency expanded, grey spread to RGB, 16-bit channels scaled to 8).
class PngDecoder {
 public:
  // True when the bytes start with the PNG signature.
  static bool Matches(std::span<const std::uint8_t> encoded);
  // nullopt with a one-line reason in `error` for damaged data or an image over the limit.
  static std::optional<Texture> Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                       std::string& error);
};

}  // namespace engine
