#include "engine/image/PngDecoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include <png.h>

namespace engine {

bool PngDecoder::Matches(std::span<const std::uint8_t> encoded) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return encoded.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), encoded.begin());
}

std::optional<Texture> PngDecoder::Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                          std::string& error) {
  // The simplified reader keeps libpng's errors and warnings in `message` instead of printing
  // them, and frees its state itself when it fails.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, encoded.data(), encoded.size())) {
    error = std::string("image could not be read: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  if (!Texture::FitsDecodeLimit(image.width, image.height, maxDecodedBytes, error)) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  // A 16-bit file without gamma information holds the same sRGB values as an 8-bit one would:
  // scale it down instead of treating it as linear light, which would brighten every pixel.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    error = std::string("image could not be decoded: ") + image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  png_image_free(&image);
  return Texture(static_cast<int>(image.width), static_cast<int>(image.height), std::move(pixels));
}

}  // namespace engine
