/*
 * Reads and writes a little-endian archive: magic, version, entry count, a table with each entry's
 * path, size and CRC-32, then the data back to back. No offsets are stored; Parse rebuilds them as
 * a running sum of the sizes, so the table and the data have to be in the same order. Parse checks
 * the optional whole-file checksum, the header, the table, the total size and then each entry's
 * bytes, and returns a bundle only if all of them hold. Lookups are linear scans that return views
 * into the bundle's own buffer.
 */
#include "engine/web/AssetBundle.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "engine/core/Utf8.h"

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'B', 'R', 'A', 'B'};
constexpr std::uint32_t kVersion = 1;
// The least an entry can take in the table, as the bytes of the path come on top.
constexpr std::size_t kEntryFixedBytes = 2 + 8 + 4;  // path length, size, CRC-32

// Each slot holds one byte value carried through eight shift steps, so Crc32 needs a single lookup
// per input byte.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// Little-endian reads over a bounded span; every read checks the bytes left.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
  std::size_t Offset() const { return m_at; }
  std::size_t Left() const { return m_bytes.size() - m_at; }
  bool Read(std::size_t count, std::span<const std::uint8_t>& out) {
    // Compares with the bytes left instead of adding to m_at, so a huge count cannot overflow. A
    // failed read moves nothing.
    if (Left() < count) return false;
    out = m_bytes.subspan(m_at, count);
    m_at += count;
    return true;
  }
  template <class T>
  bool ReadUnsigned(T& value) {
    std::span<const std::uint8_t> raw;
    if (!Read(sizeof(T), raw)) return false;
    value = 0;
    // Lowest byte first: 34 12 reads as 0x1234. The byte is widened to T before the shift, because
    // a 64-bit value needs shifts beyond the width of an int.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(T{raw[i]} << (8 * i));
    return true;
  }

 private:
  std::span<const std::uint8_t> m_bytes;
  std::size_t m_at = 0;
};

template <class T>
void AppendUnsigned(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::string Hex(std::uint32_t value) {
  // Room for "0x", eight digits and the terminating null.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// A path from the bundle for an error line: a damaged table can put any byte in it, and a line
// break, a terminal escape or a byte that is not UTF-8 must not reach the log as it is.
std::string Printable(const std::string& path) {
  std::string text;
  for (std::size_t offset = 0, length = 0; offset < path.size(); offset += length) {
    const char32_t c = Utf8::DecodeAt(path, offset, length);
    if (c != Utf8::kInvalid && c >= 0x20 && (c < 0x7f || c >= 0xa0)) {
      text.append(path, offset, length);
    } else {
      char escaped[5];
      // A line break comes out as the four characters \x0A. The cast to unsigned char keeps bytes
      // from 0x80 up from being sign-extended into eight digits.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(path[offset]));
      text += escaped;
    }
  }
  return text;
}

}  // namespace

std::uint32_t AssetBundle::Crc32(std::span<const std::uint8_t> bytes) {
  // Starting from all ones makes leading zero bytes count; from zero they would leave the register
  // at zero. Empty input gives 0.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::optional<AssetBundle> AssetBundle::Parse(std::span<const std::uint8_t> bytes, std::uint32_t expectedChecksum,
                                              std::string* error) {
  auto fail = [error](std::string text) -> std::optional<AssetBundle> {
    if (error) *error = "asset bundle: " + std::move(text);
    return std::nullopt;
  };
  if (expectedChecksum != kNoChecksum) {
    const std::uint32_t actual = Crc32(bytes);
    if (actual != expectedChecksum) {
      return fail("checksum " + Hex(actual) + " does not match the expected " + Hex(expectedChecksum));
    }
  }

  Reader reader(bytes);
  std::span<const std::uint8_t> magic;
  // The comparison runs only after Read has delivered all four bytes.
  if (!reader.Read(kMagic.size(), magic) || std::memcmp(magic.data(), kMagic.data(), kMagic.size()) != 0) {
    return fail("not a bundle (the file does not start with BRAB)");
  }
  std::uint32_t version = 0, count = 0;
  if (!reader.ReadUnsigned(version) || !reader.ReadUnsigned(count)) return fail("header is cut short");
  if (version != kVersion) return fail("version " + std::to_string(version) + " is not supported");
  // Each entry needs its fixed fields, so a count the file cannot hold is refused before allocating.
  if (count > reader.Left() / kEntryFixedBytes) {
    return fail("entry count " + std::to_string(count) + " does not fit in " + std::to_string(bytes.size()) + " bytes");
  }

  // The recorded CRC is needed only during parsing, so it stays out of Slice.
  struct Pending {
    Slice slice;
    std::uint32_t crc = 0;
  };
  std::vector<Pending> pending;
  pending.reserve(count);
  std::unordered_set<std::string> seen;
  std::uint64_t dataBytes = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string where = "entry " + std::to_string(i);
    std::uint16_t pathLength = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::span<const std::uint8_t> path;
    if (!reader.ReadUnsigned(pathLength) || !reader.Read(pathLength, path) || !reader.ReadUnsigned(size) ||
        !reader.ReadUnsigned(crc)) {
      return fail(where + ": entry table is cut short at byte " + std::to_string(reader.Offset()));
    }
    Pending entry;
    entry.slice.path.assign(path.begin(), path.end());
    if (entry.slice.path.empty()) return fail(where + ": empty resource path");
    // LoadBytes returns the first match, so a second entry with the same path could never be
    // reached.
    if (!seen.insert(entry.slice.path).second) return fail(where + ": duplicate resource path " + Printable(entry.slice.path));
    // Bounding each size by the file's keeps the cast to size_t below lossless.
    if (size > bytes.size()) return fail(where + " (" + Printable(entry.slice.path) + "): size runs past the end of the file");
    // The sum of the sizes before this entry: sizes 5, 3 and 4 give offsets 0, 5 and 8, and a
    // total of 12.
    entry.slice.offset = static_cast<std::size_t>(dataBytes);
    entry.slice.size = static_cast<std::size_t>(size);
    entry.crc = crc;
    dataBytes += size;
    pending.push_back(std::move(entry));
  }
  // Demands an exact match, which also guarantees that every subspan taken below lies inside the
  // data.
  if (dataBytes != reader.Left()) {
    return fail("entries hold " + std::to_string(dataBytes) + " bytes but " + std::to_string(reader.Left()) +
                " bytes follow the entry table");
  }

  std::span<const std::uint8_t> data;
  // Cannot fail, since it asks for exactly what is left.
  reader.Read(reader.Left(), data);
  AssetBundle bundle;
  bundle.m_entries.reserve(pending.size());
  for (Pending& entry : pending) {
    const std::uint32_t actual = Crc32(data.subspan(entry.slice.offset, entry.slice.size));
    if (actual != entry.crc) {
      return fail(Printable(entry.slice.path) + ": CRC-32 " + Hex(actual) + " does not match the recorded " + Hex(entry.crc));
    }
    bundle.m_entries.push_back(std::move(entry.slice));
  }
  // Copied, so the bundle does not depend on the caller's buffer after Parse returns.
  bundle.m_data.assign(data.begin(), data.end());
  return bundle;
}

// Callers supply unique, non-empty paths, because Parse refuses a bundle that breaks either rule.
std::vector<std::uint8_t> AssetBundle::Encode(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
  AppendUnsigned(out, kVersion);
  AppendUnsigned(out, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& entry : entries) {
    // The length field has 16 bits, which limits a path to 65535 bytes.
    assert(entry.path.size() <= 0xFFFFu);
    AppendUnsigned(out, static_cast<std::uint16_t>(entry.path.size()));
    out.insert(out.end(), entry.path.begin(), entry.path.end());
    AppendUnsigned(out, static_cast<std::uint64_t>(entry.bytes.size()));
    AppendUnsigned(out, Crc32(entry.bytes));
  }
  // A second pass in the same order, since Parse derives the offsets from the table order.
  for (const Entry& entry : entries) out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
  return out;
}

bool AssetBundle::Contains(std::string_view path) const { return LoadBytes(path).has_value(); }

// The span points into m_data, so it must not outlive the bundle. An empty resource gives an empty
// span, which is distinct from nothing.
std::optional<std::span<const std::uint8_t>> AssetBundle::LoadBytes(std::string_view path) const {
  for (const Slice& slice : m_entries) {
    if (slice.path == path) return std::span<const std::uint8_t>(m_data).subspan(slice.offset, slice.size);
  }
  return std::nullopt;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(m_entries.size());
  for (const Slice& slice : m_entries) names.push_back(slice.path);
  return names;
}

}  // namespace engine
