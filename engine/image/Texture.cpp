/*
 * Turns encoded image bytes into an RGBA pixel buffer and reads single pixels back from it. Decode
 * asks each decoder in turn whether it recognises the data, then hands the byte limit to the one
 * that does. A failure comes back as an empty optional with a reason.
 */
#include "engine/image/Texture.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/image/JpegDecoder.h"
#include "engine/image/PngDecoder.h"

namespace engine {

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {
  assert(width >= 0 && height >= 0);
  // Checks m_pixels rather than pixels, because the vector has already been moved out of the
  // parameter.
  assert(m_pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
}

std::optional<Texture> Texture::Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                       std::string* error) {
  std::string reason;
  std::optional<Texture> image;
  if (encoded.empty()) {
    reason = "image is empty";
  } else if (PngDecoder::Matches(encoded)) {
    image = PngDecoder::Decode(encoded, maxDecodedBytes, reason);
  } else if (JpegDecoder::Matches(encoded)) {
    image = JpegDecoder::Decode(encoded, maxDecodedBytes, reason);
  } else {
    reason = "image could not be read: not a PNG or JPEG file";
  }
  // On success *error keeps whatever it held before, so callers must test the result and not the
  // text.
  if (!image && error) {
    // One line whatever the libraries said.
    std::replace_if(reason.begin(), reason.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    *error = std::move(reason);
  }
  return image;
}

bool Texture::FitsDecodeLimit(std::uint32_t width, std::uint32_t height, std::size_t maxDecodedBytes,
                              std::string& error) {
  // This can wrap for huge sizes, but the INT32_MAX bounds below reject those; within them the
  // product stays under 2^64.
  const std::uint64_t decodedBytes = std::uint64_t{width} * std::uint64_t{height} * 4u;
  if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX && decodedBytes <= maxDecodedBytes)
    return true;
  error = "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit of " +
          std::to_string(maxDecodedBytes) + " decoded bytes";
  return false;
}

std::uint32_t Texture::PixelRgba(int x, int y) const {
  assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
  // In an image 10 pixels wide, x=3, y=2 starts at byte (2*10+3)*4 = 92. The first byte ends up on
  // top: 11 22 33 44 hex reads as 0x11223344.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4u;
  return (std::uint32_t{m_pixels[at]} << 24) | (std::uint32_t{m_pixels[at + 1]} << 16) |
         (std::uint32_t{m_pixels[at + 2]} << 8) | std::uint32_t{m_pixels[at + 3]};
}

}  // namespace engine
