#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An archive of resources fetched as one download: resource path -> bytes. The file format is
// described in engine/web/README.md.
class AssetBundle {
 public:
  // The expected checksum that turns the whole-download check off.
  static constexpr std::uint32_t kNoChecksum = 0xFFFFFFFFu;

  struct Entry {
    std::string path;
    std::vector<std::uint8_t> bytes;
  };

  // Reads a bundle. Any damage (bad header, entry table running past the end, trailing bytes,
  // an entry whose CRC-32 differs, duplicate or empty paths) fails with a clear error. Unless
  // expectedChecksum is kNoChecksum it must equal the CRC-32 of all of `bytes`.
  static std::optional<AssetBundle> Parse(std::span<const std::uint8_t> bytes,
                                          std::uint32_t expectedChecksum = kNoChecksum,
                                          std::string* error = nullptr);
  // Writes a bundle of the given entries in order (for tools and tests).
  static std::vector<std::uint8_t> Encode(const std::vector<Entry>& entries);

  // CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320).
  static std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

  bool Contains(std::string_view path) const;
  // The bytes of one resource, or nothing when the bundle has no such path.
  std::optional<std::span<const std::uint8_t>> LoadBytes(std::string_view path) const;
  // Every resource path, in the bundle's order.
  std::vector<std::string> GetAllAssetNames() const;
  std::size_t Count() const { return m_entries.size(); }

 private:
  struct Slice {
    std::string path;
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  std::vector<Slice> m_entries;
  std::vector<std::uint8_t> m_data;  // every entry's bytes, back to back
};

}  // namespace engine
