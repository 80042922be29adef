#include "TestMedia.h"

#include <cmath>
#include <cstddef>

namespace {

// Both formats are little-endian.
void Put16(std::string& out, std::uint16_t value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string TestMedia::ToneWav(int sampleRate, int sampleCount) {
  std::string data;
  for (int i = 0; i < sampleCount; ++i) {
    const double value = std::sin(2.0 * 3.14159265358979 * 440.0 * i / sampleRate);
    Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 12000.0)));
  }
  std::string wav = "RIFF";
  Put32(wav, static_cast<std::uint32_t>(36 + data.size()));
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, static_cast<std::uint32_t>(sampleRate));
  Put32(wav, static_cast<std::uint32_t>(sampleRate * 2));
  Put16(wav, 2);   // block align
  Put16(wav, 16);  // bits per sample
  wav += "data";
  Put32(wav, static_cast<std::uint32_t>(data.size()));
  return wav + data;
}

std::string TestMedia::Bmp(int width, int height, const std::vector<std::uint32_t>& rgba) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string out = "BM";
  Put32(out, 54 + pixelBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // positive: rows stored from the bottom
  Put16(out, 1);
  Put16(out, 24);
  for (std::uint32_t value : {0u, pixelBytes, 2835u, 2835u, 0u, 0u}) Put32(out, value);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = rgba[static_cast<std::size_t>(y * width + x)];
      for (int shift : {8, 16, 24}) out.push_back(static_cast<char>((pixel >> shift) & 0xFF));  // B, G, R
    }
    out.append(static_cast<std::size_t>(rowBytes - width * 3), '\0');
  }
  return out;
}
