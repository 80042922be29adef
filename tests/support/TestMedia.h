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
};
