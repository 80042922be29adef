/*
 * Decodes an encoded image into four-byte RGBA pixels and reads single pixels back. Decode first
 * asks stb_image for the dimensions alone, so an image over the caller's limit is refused before
 * its pixels are decoded. A step that fails returns nothing and, if the caller passed a string,
 * the reason.
 */
#include "engine/web/Texture.h"

#include <cassert>
#include <utility>

// The program's one copy of stb_image (every decode goes through Texture::Decode); static, so its
// symbols cannot clash with a library that brings a copy of its own.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace engine {

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {
  assert(width >= 0 && height >= 0);
  // Rows are packed without padding, which the index arithmetic in PixelRgba relies on.
  assert(m_pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
}

std::optional<Texture> Texture::Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                       std::string* error) {
  auto fail = [error](std::string text) -> std::optional<Texture> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  if (encoded.empty()) return fail("image is empty");
  // stb_image takes an int length.
  if (encoded.size() > static_cast<std::size_t>(INT32_MAX)) return fail("image file is too large");
  const int length = static_cast<int>(encoded.size());

  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(encoded.data(), length, &width, &height, &channels)) {
    return fail(std::string("image could not be read: ") + stbi_failure_reason());
  }
  // Widened before multiplying: 30000x30000 pixels take 3.6 billion bytes, beyond the range of a
  // 32-bit int.
  const std::size_t decodedBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
  if (width <= 0 || height <= 0 || decodedBytes > maxDecodedBytes) {
    return fail("image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit of " +
                std::to_string(maxDecodedBytes) + " decoded bytes");
  }

  // The 4 requests RGBA whatever the file holds, so the buffer has exactly decodedBytes bytes;
  // `channels` still reports the file's own count.
  stbi_uc* rgba = stbi_load_from_memory(encoded.data(), length, &width, &height, &channels, 4);
  if (!rgba) return fail(std::string("image could not be decoded: ") + stbi_failure_reason());
  std::vector<std::uint8_t> pixels(rgba, rgba + decodedBytes);
  stbi_image_free(rgba);
  return Texture(width, height, std::move(pixels));
}

std::uint32_t Texture::PixelRgba(int x, int y) const {
  assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
  // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4u;
  // Red lands in the top byte: 11 22 33 44 gives 0x11223344.
  return (std::uint32_t{m_pixels[at]} << 24) | (std::uint32_t{m_pixels[at + 1]} << 16) |
         (std::uint32_t{m_pixels[at + 2]} << 8) | std::uint32_t{m_pixels[at + 3]};
}

}  // namespace engine
