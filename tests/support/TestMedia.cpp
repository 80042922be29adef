/*
 * Builds WAV, BMP, PNG and JPEG files as byte strings in memory. WAV and BMP are written field by
 * field with the little-endian helpers, the sizes being worked out before the header goes out; PNG
 * and JPEG come from libpng and libjpeg with their output directed into memory. No state is kept
 * between calls. Pixel and sample vectors are indexed without a bounds check, so the caller must
 * supply a value for every pixel or channel that the dimensions promise.
 */
#include "TestMedia.h"

#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace {

// Both formats are little-endian.
void Put16(std::string& out, std::uint16_t value) {
  // Lowest byte first: 0x1234 is appended as 34 12.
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
    // Going through int16 first keeps the two's complement bits of a negative sample, so -1 is
    // stored as FF FF. The peak of 12000 stays inside the 16-bit range.
    Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 12000.0)));
  }
  std::string wav = "RIFF";
  // The RIFF size leaves out its own 8-byte head: 4 bytes for WAVE, 24 for the fmt chunk and 8 for
  // the data head make 36. Two samples add 4 bytes and give 40.
  Put32(wav, static_cast<std::uint32_t>(36 + data.size()));
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: the rate times the block align of 2 written next.
  Put32(wav, static_cast<std::uint32_t>(sampleRate * 2));
  Put16(wav, 2);   // block align
  Put16(wav, 16);  // bits per sample
  wav += "data";
  Put32(wav, static_cast<std::uint32_t>(data.size()));
  return wav + data;
}

std::string TestMedia::Bmp(int width, int height, const std::vector<std::uint32_t>& rgba) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 needs 9 bytes and takes 12, a width
  // of 4 needs exactly 12.
  const int rowBytes = (width * 3 + 3) & ~3;
  const auto pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string out = "BM";
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header, so the same
  // number serves as the size base here and as the pixel offset below.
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

std::string TestMedia::Png(const PngImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      [](png_structp) {});
  // Samples per pixel; grey and palette images both have one.
  const int channels = image.colourType == 2 ? 3 : image.colourType == 4 ? 2 : image.colourType == 6 ? 4 : 1;
  std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    // Samples packed big-endian, as PNG stores them: several to a byte below 8 bits, two bytes at 16.
    std::vector<png_byte>& row = rows[static_cast<std::size_t>(y)];
    int bits = 0;
    for (int i = 0; i < image.width * channels; ++i) {
      const std::uint16_t sample = image.samples[static_cast<std::size_t>(y * image.width * channels + i)];
      if (image.bitDepth == 16) {
        row.push_back(static_cast<png_byte>(sample >> 8));
        row.push_back(static_cast<png_byte>(sample & 0xFF));
      } else {
        // A fresh byte starts every 8 bits. As bits restarts at 0 for each row, a row never shares
        // a byte with the one before it.
        if (bits % 8 == 0) row.push_back(0);
        // The first sample takes the highest bits: at depth 4, 0xA is shifted by 4 and 0xB by 0,
        // giving 0xAB. Samples are not masked, so each must fit in bitDepth bits.
        row.back() |= static_cast<png_byte>(sample << (8 - image.bitDepth - bits % 8));
        bits += image.bitDepth;
      }
    }
  }
  // libpng reports errors by jumping back here, so a combination it rejects yields an empty string
  // instead of a partly written file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               image.bitDepth, image.colourType, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty()) {
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (std::uint32_t entry : image.palette) {
      colours.push_back(png_color{static_cast<png_byte>(entry >> 24), static_cast<png_byte>(entry >> 16),
                                  static_cast<png_byte>(entry >> 8)});
      // The narrowing cast keeps the low byte: 0x11223380 gives colour 11 22 33 and alpha 0x80.
      // Opaque entries are listed too, so both arrays have the same length.
      alphas.push_back(static_cast<png_byte>(entry));
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  // libpng keeps only these pointers, so rows and rowPointers must stay alive and unchanged until
  // png_write_png returns.
  std::vector<png_bytep> rowPointers;
  for (auto& row : rows) rowPointers.push_back(row.data());
  png_set_rows(png, info, rowPointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string TestMedia::Png(int width, int height, const std::vector<std::uint32_t>& rgba) {
  PngImage image;
  image.width = width;
  image.height = height;
  for (std::uint32_t pixel : rgba)
    for (int shift : {24, 16, 8, 0}) image.samples.push_back(static_cast<std::uint16_t>((pixel >> shift) & 0xFF));
  return Png(image);
}

std::string TestMedia::Jpeg(int width, int height, int channels, const std::vector<std::uint8_t>& samples,
                            bool progressive, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and leaves it to the caller to free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = channels;
  info.in_color_space = channels == 1 ? JCS_GRAYSCALE : channels == 4 ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; quality and progression come
  // after, since this call would overwrite them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes a non-const row but only reads it. next_scanline is advanced by the write
    // call, which is what ends the loop.
    auto* row = const_cast<JSAMPLE*>(samples.data() + static_cast<std::size_t>(info.next_scanline) * width * channels);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // buffer and size are final only after jpeg_finish_compress, and destroying the compressor does
  // not free the buffer.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}
