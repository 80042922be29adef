#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A decoded image kept in memory: 8-bit RGBA, rows from the top, readable by game code.
class Texture {
 public:
  Texture() = default;
  // pixels holds width * height * 4 bytes.
  Texture(int width, int height, std::vector<std::uint8_t> pixels);

  // Decodes PNG (any colour type, 16-bit channels reduced to 8) or baseline and progressive JPEG
  // (grey or colour) with libpng and libjpeg-turbo; every other format, and damaged or truncated
  // data, is refused with a one-line reason in *error. Refuses images whose RGBA size would exceed
  // maxDecodedBytes before decoding them, so a tiny file cannot claim gigabytes of memory.
  static std::optional<Texture> Decode(std::span<const std::uint8_t> encoded, std::size_t maxDecodedBytes,
                                       std::string* error = nullptr);
  // For the decoders: false, with the reason in `error`, when a width x height RGBA image would
  // be empty or larger than maxDecodedBytes.
  static bool FitsDecodeLimit(std::uint32_t width, std::uint32_t height, std::size_t maxDecodedBytes,
                              std::string& error);

  bool IsValid() const { return m_width > 0 && m_height > 0; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }
  // The RGBA bytes of one pixel; x from the left, y from the top.
  std::uint32_t PixelRgba(int x, int y) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint8_t> m_pixels;
};

}  // namespace engine
