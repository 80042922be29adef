#pragma once

#include <string>
#include <unordered_map>

namespace engine {

// GL textures of image files under the resource roots ("UI/Panel" -> UI/Panel.png), loaded on
// first use (PNG or JPEG). A missing or damaged file is reported once and drawn as plain colour.
class TextureCache {
 public:
  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  // The texture's GL name; 0 when it could not be loaded.
  unsigned int Get(const std::string& resourcePath);

 private:
  std::unordered_map<std::string, unsigned int> m_textures;
};

}  // namespace engine
