#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A parsed JSON document, opaque outside engine/serialize so that only loaders see the parser.
class JsonDocument {
 public:
  struct Impl;
  // nullptr and a one-line error naming the file and the byte where parsing stopped.
  static std::shared_ptr<JsonDocument> Parse(const std::vector<std::uint8_t>& bytes, const std::string& file,
                                             std::string& error);
  explicit JsonDocument(std::unique_ptr<Impl> impl);
  ~JsonDocument();
  const Impl& Get() const { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
