/*
 * Turns a resource path into a GL texture name and remembers the answer. Get looks in the map
 * first, then resolves, reads and decodes the file, and Upload flips the rows and creates the
 * texture. Failures are stored too, as 0, so a bad path costs one attempt. The GL context must be
 * current for loading and for the destructor.
 */
#include "engine/render/TextureCache.h"

#include <epoxy/gl.h>

#include "engine/assets/ResourceRoots.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/Log.h"
#include "engine/image/Texture.h"

namespace engine {
namespace {

constexpr std::size_t kMaxDecodedBytes = 64u << 20;  // a 4096 x 4096 image

unsigned int Upload(const Texture& image) {
  // Image rows come from the top; GL's first row is the bottom, so v = 0 is the image's bottom.
  std::vector<std::uint8_t> bottomUp(image.Pixels().size());
  const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * 4u;
  for (int row = 0; row < image.Height(); ++row)
    std::copy_n(image.Pixels().begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(row) * rowBytes),
                rowBytes,
                bottomUp.begin() +
                    static_cast<std::ptrdiff_t>(static_cast<std::size_t>(image.Height() - 1 - row) * rowBytes));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The rows are tightly packed, so GL must not expect padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.Width(), image.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               bottomUp.data());
  // The minifying filter below reads mipmaps; without them the texture would be incomplete and
  // could not be sampled.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

// Entries of 0 are failed loads and own no texture.
TextureCache::~TextureCache() {
  for (auto& [path, texture] : m_textures)
    if (texture) glDeleteTextures(1, &texture);
}

unsigned int TextureCache::Get(const std::string& resourcePath) {
  if (resourcePath.empty()) return 0;
  if (auto found = m_textures.find(resourcePath); found != m_textures.end()) return found->second;
  unsigned int texture = 0;
  // A path that IsSafe turns down is never resolved and ends in the not-found error.
  auto file = ResourceRoots::IsSafe(resourcePath)
                  ? ResourceRoots::Resolve(resourcePath, {".png", ".jpg", ".jpeg", ""})
                  : std::nullopt;
  if (!file) {
    Log::Error("Texture not found: " + resourcePath);
  } else if (auto bytes = TextAsset::ReadFile(file->string())) {
    std::string error;
    if (auto image = Texture::Decode(*bytes, kMaxDecodedBytes, &error))
      texture = Upload(*image);
    else
      Log::Error("Texture " + file->string() + ": " + error);
  }
  m_textures.emplace(resourcePath, texture);
  return texture;
}

}  // namespace engine
