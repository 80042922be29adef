#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/Texture.h"
#include "tests/support/TestMedia.h"

namespace {

using engine::Texture;
using PngImage = TestMedia::PngImage;

constexpr std::size_t kLimit = 64u << 20;

PngImage Image(int colourType, int bitDepth, std::vector<std::uint16_t> samples,
               std::vector<std::uint32_t> palette = {}, bool interlaced = false) {
  PngImage image;
  image.width = 2;
  image.height = 2;
  image.colourType = colourType;
  image.bitDepth = bitDepth;
  image.samples = std::move(samples);
  image.palette = std::move(palette);
  image.interlaced = interlaced;
  return image;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint32_t> PixelsOf(const Texture& texture) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < texture.Height(); ++y)
    for (int x = 0; x < texture.Width(); ++x) pixels.push_back(texture.PixelRgba(x, y));
  return pixels;
}

// Every PNG layout comes out as the same 8-bit RGBA: 16-bit samples scaled to 8 (v / 257,
// rounded), grey spread to RGB, palettes and their transparency expanded, opaque where the file
// has no alpha.
TEST(TextureDecodeTest, PngOfEveryColourTypeAndDepthDecodesToRgba8) {
  struct Case {
    const char* name;
    PngImage image;
    std::vector<std::uint32_t> expected;  // 2 x 2, rows from the top
  };
  const std::vector<Case> cases = {
      {"rgba8", Image(6, 8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 0x12, 0x34, 0x56, 0x78}),
       {0xFF0000FF, 0x00FF0080, 0x0000FF00, 0x12345678}},
      {"rgb8", Image(2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}),
       {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x010203FF}},
      {"grey8", Image(0, 8, {0, 64, 128, 255}), {0x000000FF, 0x404040FF, 0x808080FF, 0xFFFFFFFF}},
      {"grey-alpha8", Image(4, 8, {10, 255, 20, 0, 30, 128, 40, 1}),
       {0x0A0A0AFF, 0x14141400, 0x1E1E1E80, 0x28282801}},
      {"rgba16",
       Image(6, 16,
        {0xFFFF, 0x0000, 0x8080, 0xFFFF, 0x1212, 0x3434, 0x5656, 0x7878, 0x0000, 0x0000, 0x0000, 0x0000, 0x80FF, 0x0101,
         0xFEFE, 0xFFFF}),
       {0xFF0080FF, 0x12345678, 0x00000000, 0x8001FEFF}},
      {"rgb16", Image(2, 16, {0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0x8080, 0x4040, 0x2020}),
       {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x804020FF}},
      {"grey16", Image(0, 16, {0x0000, 0x4040, 0x8080, 0xFFFF}), {0x000000FF, 0x404040FF, 0x808080FF, 0xFFFFFFFF}},
      {"grey-alpha16", Image(4, 16, {0xFFFF, 0xFFFF, 0x8080, 0x0000, 0x0000, 0x8080, 0x2020, 0x0101}),
       {0xFFFFFFFF, 0x80808000, 0x00000080, 0x20202001}},
      {"palette8", Image(3, 8, {0, 1, 2, 1}, {0xFF000080, 0x00FF00FF, 0x0000FF00}),
       {0xFF000080, 0x00FF00FF, 0x0000FF00, 0x00FF00FF}},
      {"palette2", Image(3, 2, {3, 2, 1, 0}, {0x000000FF, 0x111111FF, 0x222222FF, 0x333333FF}),
       {0x333333FF, 0x222222FF, 0x111111FF, 0x000000FF}},
      {"grey1", Image(0, 1, {1, 0, 0, 1}), {0xFFFFFFFF, 0x000000FF, 0x000000FF, 0xFFFFFFFF}},
      {"rgba8-interlaced", Image(6, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {}, true),
       {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = TestMedia::Png(c.image);
    ASSERT_FALSE(png.empty());
    std::string error;
    const auto texture = Texture::Decode(Bytes(png), kLimit, &error);
    ASSERT_TRUE(texture) << error;
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(PixelsOf(*texture), c.expected);
  }
}

// JPEG is lossy: blocks of one colour come back close to it, opaque, the right way up.
TEST(TextureDecodeTest, JpegGreyColourAndProgressiveDecodeToOpaqueRgba8) {
  // 32 x 32 in four 16 x 16 quadrants (whole chroma blocks): red, green / blue, white.
  const std::uint8_t quadrant[4][3] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {250, 250, 250}};
  std::vector<std::uint8_t> rgb, grey;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const auto& colour = quadrant[(y / 16) * 2 + x / 16];
      rgb.insert(rgb.end(), colour, colour + 3);
      grey.push_back(static_cast<std::uint8_t>(x * 8));
    }
  struct Case {
    const char* name;
    std::string jpeg;
    bool colour;
  };
  const Case cases[] = {{"baseline", TestMedia::Jpeg(32, 32, 3, rgb), true},
                        {"progressive", TestMedia::Jpeg(32, 32, 3, rgb, true), true},
                        {"grey", TestMedia::Jpeg(32, 32, 1, grey), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto texture = Texture::Decode(Bytes(c.jpeg), kLimit, &error);
    ASSERT_TRUE(texture) << error;
    ASSERT_EQ(texture->Width(), 32);
    ASSERT_EQ(texture->Height(), 32);
    for (int y = 4; y < 32; y += 8)
      for (int x = 4; x < 32; x += 8) {
        const std::uint32_t p = texture->PixelRgba(x, y);
        EXPECT_EQ(p & 0xFF, 0xFFu);
        const int got[3] = {int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF)};
        for (int channel = 0; channel < 3; ++channel) {
          const int want = c.colour ? quadrant[(y / 16) * 2 + x / 16][channel] : x * 8;
          EXPECT_NEAR(got[channel], want, 10) << x << "," << y << " channel " << channel;
        }
      }
  }
}

std::string Pnm16() {
  // A valid 16-bit binary PPM: the format the old decoder overran its buffer on.
  std::string pnm = "P6\n2 2\n65535\n";
  for (int i = 0; i < 2 * 2 * 3; ++i) pnm += std::string{static_cast<char>(0x80), static_cast<char>(i)};
  return pnm;
}

// A 1 x 1 GIF.
constexpr char kGif[] = "GIF89a\x01\x00\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02L\x01\x00;";

std::string CmykJpeg() {
  // Written the way print software does; libjpeg-turbo has no conversion of CMYK to RGB.
  std::vector<std::uint8_t> cmyk(8 * 8 * 4, 100);
  return TestMedia::Jpeg(8, 8, 4, cmyk);
}

// Only PNG and JPEG are read, and only whole ones: everything else is refused with one line and
// nothing decoded, and an image over the limit is refused before it is decoded.
TEST(TextureDecodeTest, OtherFormatsDamagedDataAndOversizedImagesAreRefusedWithOneLine) {
  const std::string png = TestMedia::Png(64, 64, std::vector<std::uint32_t>(64 * 64, 0x336699FF));
  std::vector<std::uint8_t> rgb(64 * 64 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
  const std::string jpeg = TestMedia::Jpeg(64, 64, 3, rgb);
  std::string badCrc = png;
  badCrc[badCrc.find("IDAT") + 6] ^= 0x55;  // inside the compressed data: the chunk's CRC no longer matches

  struct Case {
    const char* name;
    std::string bytes;
    std::size_t limit;
    std::string errorContains;
  };
  const std::vector<Case> cases = {
      {"empty", "", kLimit, "image is empty"},
      {"16-bit PNM", Pnm16(), kLimit, "not a PNG or JPEG"},
      {"8-bit PGM", "P5\n2 2\n255\n\x01\x02\x03\x04", kLimit, "not a PNG or JPEG"},
      {"GIF", std::string(kGif, sizeof kGif - 1), kLimit, "not a PNG or JPEG"},
      {"BMP", TestMedia::Bmp(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF}), kLimit, "not a PNG or JPEG"},
      {"garbage", "\x13\x37 this is no image at all \xFF\xFE", kLimit, "not a PNG or JPEG"},
      {"PNG signature alone", png.substr(0, 8), kLimit, "image could not be read"},
      {"PNG cut in its header", png.substr(0, 20), kLimit, "image could not be read"},
      {"PNG cut in its data", png.substr(0, png.size() / 2), kLimit, "image could not be decoded"},
      {"PNG with a damaged chunk", badCrc, kLimit, "image could not be decoded"},
      {"JPEG start marker alone", jpeg.substr(0, 3), kLimit, "image could not be read"},
      {"JPEG cut in its header", jpeg.substr(0, 100), kLimit, "image could not be read"},
      {"JPEG cut in its data", jpeg.substr(0, jpeg.size() - 200), kLimit, "image could not be decoded"},
      {"CMYK JPEG", CmykJpeg(), kLimit, "image could not be decoded"},
      {"PNG over the limit", png, 64 * 64 * 4 - 1, "image of 64x64 pixels exceeds the limit of 16383 decoded bytes"},
      {"JPEG over the limit", jpeg, 1000, "image of 64x64 pixels exceeds the limit of 1000 decoded bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(Texture::Decode(Bytes(c.bytes), c.limit, &error));
    EXPECT_NE(error.find(c.errorContains), std::string::npos) << error;
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
  }
  // The whole files within the limit decode, so the refusals above are the damage's doing.
  EXPECT_TRUE(Texture::Decode(Bytes(png), 64 * 64 * 4));
  EXPECT_TRUE(Texture::Decode(Bytes(jpeg), 64 * 64 * 4));
}

}  // namespace
