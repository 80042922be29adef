/*
 * Copies the framebuffer into a Texture and writes a Texture out as a PNG. GL hands rows over from
 * the bottom while the Texture starts at the top, so the read flips them and makes the alpha
 * opaque.
 */
#include "engine/render/Screenshot.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include <epoxy/gl.h>

// A private copy of the writer, as the decoder in Texture.cpp: static symbols cannot clash.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "engine/log/Log.h"

namespace engine {

Texture Screenshot::ReadFramebuffer(int width, int height) {
  // A zero or negative size returns a default Texture before any GL call.
  if (width <= 0 || height <= 0) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
  std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<std::uint8_t> topDown(bottomUp.size());
  // With 3 rows of 2 pixels rowBytes is 8, so row 0 is copied from byte 16 and row 2 from byte 0.
  for (int row = 0; row < height; ++row) {
    const std::size_t from = static_cast<std::size_t>(height - 1 - row) * rowBytes;
    std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * rowBytes));
  }
  // The window's alpha channel says nothing about the picture; files get opaque pixels.
  for (std::size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
  return Texture(width, height, std::move(topDown));
}

bool Screenshot::SavePng(const Texture& image, const std::string& path) {
  if (!image.IsValid()) {
    Log::Error("Screenshot not written, nothing was drawn: " + path);
    return false;
  }
  const std::filesystem::path file(path);
  if (file.has_parent_path()) {
    // The error_code overload reports instead of throwing; a folder that could not be made shows
    // up as a failed write below.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
  }
  if (!stbi_write_png(path.c_str(), image.Width(), image.Height(), 4, image.Pixels().data(), image.Width() * 4)) {
    Log::Error("Screenshot could not be written: " + path);
    return false;
  }
  return true;
}

}  // namespace engine
