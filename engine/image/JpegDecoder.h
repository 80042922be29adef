#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/image/Texture.h"

namespace engine {

// JPEG through libjpeg-turbo: baseline and progressive, grey or colour, as 8-bit RGBA (opaque).
// Data the library can only guess at (truncated or corrupt entropy data) is refused rather than
// shown half grey; so are CMYK images and more scans than any encoder writes.
class JpegDecoder {
 public:
  // True when the bytes start with a JPEG start-of-image marker.
  static bool Matches(std::span<const std::uint8_t> encoded);
  // nullopt with a one-line reason in `error` for damaged data or an image over the limit.
  static std::optional<Texture> Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                       std::string& error);
};

}  // namespace engine
