#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small media files made in memory, for tests that serve or load them.
class TestMedia {
 public:
  // A 16-bit PCM mono WAV of a 440 Hz tone.
  static std::string ToneWav(int sampleRate, int sampleCount);
  // A 24-bit BMP of RGBA pixels (alpha ignored), given in rows from the top.
  static std::string Bmp(int width, int height, const std::vector<std::uint32_t>& rgba);

  // What a PNG holds, written by libpng as it is: samples in rows from the top, each channel of
  // each pixel one value of `bitDepth` bits (palette indexes for colour type 3).
  struct PngImage {
    int width = 0;
    int height = 0;
    int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bitDepth = 8;    // 1, 2, 4, 8 or 16, as the colour type allows
    std::vector<std::uint16_t> samples;
    std::vector<std::uint32_t> palette;  // RGBA entries; alpha below 255 goes into a tRNS chunk
    bool interlaced = false;
  };
  static std::string Png(const PngImage& image);
  // A PNG of 8-bit RGBA pixels (0xRRGGBBAA), rows from the top.
  static std::string Png(int width, int height, const std::vector<std::uint32_t>& rgba);
  // A JPEG written by libjpeg-turbo from 8-bit samples (1 channel: grey, 3: RGB, 4: CMYK), rows from
  // the top.
  static std::string Jpeg(int width, int height, int channels, const std::vector<std::uint8_t>& samples,
                          bool progressive = false, int quality = 95);
};
