// Feeds arbitrary bytes to the texture decode that resource images and texture downloads share.
// Besides the sanitizers it checks what the decode promises: an image it accepts is whole (RGBA,
// its size within the limit); a refusal is one line starting "image"; the limit is checked
// before decoding, so the same bytes under a limit just below their size are refused for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/image/Texture.h"

namespace {

using engine::Texture;

// 2048 x 2048: large enough for any image a fuzzed input describes, small enough to run fast.
constexpr std::size_t kLimit = std::size_t{16} << 20;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void RequireRefusal(const std::optional<Texture>& image, const std::string& error) {
  Require(!image.has_value());
  Require(error.rfind("image ", 0) == 0);
  Require(error.find_first_of("\r\n") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly as long as the input, so that any read past the end shows.
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::string error;
  const std::optional<Texture> image = Texture::Decode(bytes, kLimit, &error);
  if (!image) {
    RequireRefusal(image, error);
    Require(!Texture::Decode(bytes, kLimit).has_value());
    return 0;
  }
  Require(image->Width() > 0 && image->Height() > 0);
  const std::size_t decodedBytes = static_cast<std::size_t>(image->Width()) * static_cast<std::size_t>(image->Height()) * 4u;
  Require(image->Pixels().size() == decodedBytes && decodedBytes <= kLimit);

  std::string limitError;
  const std::optional<Texture> refused = Texture::Decode(bytes, decodedBytes - 1, &limitError);
  RequireRefusal(refused, limitError);
  Require(limitError.find("exceeds the limit of " + std::to_string(decodedBytes - 1) + " decoded bytes") !=
          std::string::npos);
  return 0;
}
