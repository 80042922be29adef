/*
 * Serves the bytes of a file unchanged, either as a cached asset or directly. StaticAssetType
 * supplies the copy-then-move steps the asset loader runs, while LoadBytes resolves a path with
 * the same extensions and hands it to ReadFile, which enforces the size cap and reads the disk on
 * every call.
 */
#include "engine/assets/TextAsset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/assets/ResourceRoots.h"
#include "engine/log/Log.h"

namespace engine {

const AssetType& TextAsset::StaticAssetType() {
  // The extension order decides when several files share a name: within one root, .bytes wins over
  // .txt, and the bare name comes last.
  static const AssetType type{
      "TextAsset",
      {".bytes", ".txt", ".json", ""},
      [](const std::vector<std::uint8_t>& bytes, const std::string&, std::string&) -> std::shared_ptr<void> {
        return std::make_shared<std::vector<std::uint8_t>>(bytes);
      },
      [](const std::shared_ptr<void>& parsed, const std::string&, const std::string&, std::string&) -> std::shared_ptr<Asset> {
        // Takes the parse's own copy: this form stays Custom, so preloaded bytes are never moved from.
        return std::make_shared<TextAsset>(std::move(*std::static_pointer_cast<std::vector<std::uint8_t>>(parsed)));
      },
      AssetType::Form::Custom};
  return type;
}

std::optional<std::vector<std::uint8_t>> TextAsset::ReadFile(const std::string& filePath, std::size_t maxBytes,
                                                            std::string* error) {
  auto fail = [error](std::string why) -> std::optional<std::vector<std::uint8_t>> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Non-blocking: a FIFO put in place of a file must not hang the loader; fstat then refuses it.
  const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return fail(std::strerror(errno));
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return fail("not a regular file");
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return fail(tooLarge);
  // One sized read; a file that grows meanwhile is read on up to the cap.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  for (;;) {
    // Only a read of 0 ends the loop successfully, so a full buffer grows even at the expected
    // size. For 10 bytes and a cap of 100, it goes from 10 to 101, the next read gives 0, and the
    // result is cut back to 10. The extra byte past the cap tells a file of exactly maxBytes from
    // a longer one.
    if (done == bytes.size()) {
      if (bytes.size() > maxBytes) return fail(tooLarge);
      bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came, so it is tried again.
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  if (done > maxBytes) return fail(tooLarge);
  bytes.resize(done);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> TextAsset::LoadBytes(std::string_view resourcePath, std::size_t maxBytes) {
  auto file = ResourceRoots::Resolve(resourcePath, StaticAssetType().extensions);
  if (!file) {
    Log::Error("Resource not found: \"" + std::string(resourcePath) + "\"");
    return std::nullopt;
  }
  std::string error;
  auto bytes = ReadFile(file->string(), maxBytes, &error);
  if (!bytes) Log::Error("Resource unreadable: " + file->string() + ": " + error);
  return bytes;
}

}  // namespace engine
