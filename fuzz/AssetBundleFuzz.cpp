// Feeds arbitrary bytes to the asset bundle reader, as a download with and without its expected
// checksum, and also builds bundles from the input to damage one byte of. Besides the sanitizers
// it checks what the reader promises: the format has no slack, so a bundle it accepts encodes
// back to exactly the bytes it read; its paths are unique and non-empty and every one of them
// finds its own bytes; the whole-download checksum decides alone whether an intact bundle passes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/web/AssetBundle.h"

namespace {

using engine::AssetBundle;

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// What a reader's refusal must look like: a reason on one line, whatever bytes the paths hold,
// and nothing made.
void RequireRefusal(const std::optional<AssetBundle>& bundle, const std::string& error) {
  Require(!bundle.has_value());
  Require(error.rfind("asset bundle: ", 0) == 0 && error.size() > 14);
  for (const char c : error) Require(static_cast<unsigned char>(c) >= 0x20);
}

// A bundle that was read: its entries are what it was read from, and they write back the same.
void CheckAccepted(const AssetBundle& bundle, std::span<const std::uint8_t> bytes) {
  const std::vector<std::string> names = bundle.GetAllAssetNames();
  Require(names.size() == bundle.Count());
  std::set<std::string> unique(names.begin(), names.end());
  Require(unique.size() == names.size());
  std::vector<AssetBundle::Entry> entries;
  for (const std::string& name : names) {
    Require(!name.empty() && name.size() <= 0xFFFF);
    Require(bundle.Contains(name));
    const auto data = bundle.LoadBytes(name);
    Require(data.has_value());
    entries.push_back({name, std::vector<std::uint8_t>(data->begin(), data->end())});
  }
  const std::vector<std::uint8_t> again = AssetBundle::Encode(entries);
  Require(again.size() == bytes.size() && std::equal(again.begin(), again.end(), bytes.begin()));
}

// Reads bytes as a download three ways: unchecked, with the right checksum, with a wrong one.
void ReadAllWays(std::span<const std::uint8_t> bytes) {
  std::string error;
  const std::optional<AssetBundle> plain = AssetBundle::Parse(bytes, AssetBundle::kNoChecksum, &error);
  if (plain) CheckAccepted(*plain, bytes);
  else RequireRefusal(plain, error);

  const std::uint32_t crc = AssetBundle::Crc32(bytes);
  if (crc != AssetBundle::kNoChecksum) {
    std::string checkedError;
    const std::optional<AssetBundle> checked = AssetBundle::Parse(bytes, crc, &checkedError);
    Require(checked.has_value() == plain.has_value());
    if (!checked) RequireRefusal(checked, checkedError);
  }
  const std::uint32_t wrong = crc ^ 0x00000100u;
  if (wrong != AssetBundle::kNoChecksum) {
    std::string wrongError;
    RequireRefusal(AssetBundle::Parse(bytes, wrong, &wrongError), wrongError);
  }
  // No error text asked for: the same answer.
  Require(AssetBundle::Parse(bytes).has_value() == plain.has_value());
}

// Cuts the input into entries: byte 0 is the count (up to 16), then per entry a path length
// byte, the path and a data length byte with the data, as far as the input goes.
std::vector<AssetBundle::Entry> EntriesFrom(std::span<const std::uint8_t> input) {
  std::vector<AssetBundle::Entry> entries;
  if (input.empty()) return entries;
  const std::size_t count = input[0] % 17;
  std::size_t at = 1;
  auto take = [&](std::size_t n) {
    n = std::min(n, input.size() - at);
    std::span<const std::uint8_t> part = input.subspan(at, n);
    at += n;
    return part;
  };
  for (std::size_t i = 0; i < count && at < input.size(); ++i) {
    const std::size_t pathLength = take(1)[0] % 24;
    const auto path = take(pathLength);
    const std::size_t dataLength = at < input.size() ? take(1)[0] : 0;
    const auto data = take(dataLength);
    entries.push_back({std::string(path.begin(), path.end()), std::vector<std::uint8_t>(data.begin(), data.end())});
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exactly as long as the input, so that any read past the end shows.
  const std::vector<std::uint8_t> raw(data, data + size);
  ReadAllWays(raw);

  // A bundle written from the input reads back whole unless its paths break the rules; the same
  // bundle with one byte changed is read or refused, never trusted blindly.
  const std::vector<AssetBundle::Entry> entries = EntriesFrom(raw);
  std::set<std::string> paths;
  bool valid = true;
  for (const auto& entry : entries) valid = valid && !entry.path.empty() && paths.insert(entry.path).second;
  std::vector<std::uint8_t> bundle = AssetBundle::Encode(entries);
  const std::optional<AssetBundle> read = AssetBundle::Parse(bundle);
  Require(read.has_value() == valid);
  if (read) {
    Require(read->GetAllAssetNames().size() == entries.size());
    for (const auto& entry : entries) {
      const auto bytes = read->LoadBytes(entry.path);
      Require(bytes && std::equal(bytes->begin(), bytes->end(), entry.bytes.begin(), entry.bytes.end()));
    }
  }
  if (size >= 3 && !bundle.empty()) {
    const std::size_t at = (std::size_t{data[size - 1]} << 8 | data[size - 2]) % bundle.size();
    const std::uint8_t flip = data[size - 3] ? data[size - 3] : 1;
    bundle[at] ^= flip;
    ReadAllWays(bundle);
    // A changed byte of an entry's data always shows in its CRC-32.
    const std::size_t dataStart = bundle.size() - [&] {
      std::size_t total = 0;
      for (const auto& entry : entries) total += entry.bytes.size();
      return total;
    }();
    if (at >= dataStart) Require(!AssetBundle::Parse(bundle).has_value());
  }
  return 0;
}
