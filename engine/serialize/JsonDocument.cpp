#include "engine/serialize/JsonDocument.h"

#include "engine/core/Utf8.h"
#include "engine/serialize/JsonDocumentImpl.h"

namespace engine {

JsonDocument::JsonDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
JsonDocument::~JsonDocument() = default;

std::shared_ptr<JsonDocument> JsonDocument::Parse(const std::vector<std::uint8_t>& bytes, const std::string& file,
                                                  std::string& error) {
  auto impl = std::make_unique<Impl>();
  try {
    impl->json = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const nlohmann::json::parse_error& e) {
    // The parser quotes the bytes it stopped at, which may be anything.
    error = file + ": malformed JSON at byte " + std::to_string(e.byte) + ": " + Utf8::EscapeForLog(e.what());
    return nullptr;
  } catch (const nlohmann::json::exception& e) {
    // The parser reports a number beyond double range (1e400) as out of range, not as a parse error.
    error = file + ": malformed JSON: " + Utf8::EscapeForLog(e.what());
    return nullptr;
  }
  return std::make_shared<JsonDocument>(std::move(impl));
}

}  // namespace engine
