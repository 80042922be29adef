#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Asset;

// How one kind of asset is found and made. `parse` runs on the background worker for
// asynchronous loads (it must not touch the world); `build` always runs on the main thread.
struct AssetType {
  std::string name;
  std::vector<std::string> extensions;  // tried in order after the resource path
  std::function<std::shared_ptr<void>(const std::vector<std::uint8_t>& bytes, const std::string& file,
                                      std::string& error)>
      parse;
  std::function<std::shared_ptr<Asset>(const std::shared_ptr<void>& parsed, const std::string& file,
                                       const std::string& resourcePath, std::string& error)>
      build;
  // What `parse` makes of the bytes, so that a preloaded file can stand in for reading and parsing.
  enum class Form {
    Custom,        // anything else: `parse` runs over the preloaded bytes
    Bytes,         // a copy of the bytes, which `build` only reads: the loader shares the file's bytes instead
    JsonDocument,  // JsonDocument::Parse, which `build` only reads: the preloaded document is shared
  };
  Form form = Form::Custom;
};

// Something loaded from the resources by path and cached by the engine.
class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& ResourcePath() const { return m_resourcePath; }
  const std::string& FilePath() const { return m_filePath; }
  void SetOrigin(std::string resourcePath, std::string filePath) {
    m_resourcePath = std::move(resourcePath);
    m_filePath = std::move(filePath);
  }

 private:
  std::string m_resourcePath;
  std::string m_filePath;
};

}  // namespace engine
