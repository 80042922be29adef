/*
 * Checks the asset bundle format in memory and then the same bundles fetched over HTTP.
 * SampleEntries feeds both halves: Encode turns it into bytes, which are parsed directly, damaged
 * on purpose, or served by the test server. Parse must reject a damaged bundle with a reason, and
 * a WebRequest must turn such a rejection into a DataProcessingError without handing out a bundle.
 * The byte offsets and sums in the damage cases depend on the sample's exact contents, so changing
 * an entry means working them out again.
 */
#include "engine/web/AssetBundle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WebTest.h"

namespace {

using engine::AssetBundle;
using engine::WebRequest;
using engine::WebResult;
using Response = TestHttpServer::Response;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The three entries cover plain text, binary data and an entry without any bytes. The explicit
// length 7 keeps the zero bytes inside the PNG-like data, where a plain C string would end at the
// first of them.
std::vector<AssetBundle::Entry> SampleEntries() {
  return {
      {"Prefab/Role/Role02", Bytes(R"({"name": "Role02"})")},
      {"Textures/skin.png", Bytes(std::string_view("\x89PNG\0\0\xff", 7))},
      {"Empty", {}},
  };
}

TEST(AssetBundleFormat, Crc32MatchesTheStandardCheckValue) {
  // 0xCBF43926 is the published check value of the common CRC-32 for these nine digits.
  EXPECT_EQ(AssetBundle::Crc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(AssetBundle::Crc32({}), 0u);
}

TEST(AssetBundleFormat, EncodedEntriesReadBackInOrder) {
  const std::vector<std::uint8_t> encoded = AssetBundle::Encode(SampleEntries());
  std::string error;
  const std::optional<AssetBundle> bundle = AssetBundle::Parse(encoded, AssetBundle::kNoChecksum, &error);
  ASSERT_TRUE(bundle) << error;

  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Prefab/Role/Role02", "Textures/skin.png", "Empty"}));
  for (const AssetBundle::Entry& entry : SampleEntries()) {
    SCOPED_TRACE(entry.path);
    ASSERT_TRUE(bundle->Contains(entry.path));
    const auto bytes = bundle->LoadBytes(entry.path);
    // Tests that a value is present, not that it has bytes: the Empty entry must come back as a
    // zero-length result, distinct from a missing path.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), entry.bytes);
  }
  EXPECT_FALSE(bundle->Contains("Prefab/Role/Role03"));
  // Paths are case-sensitive, so the lower-case spelling of an existing entry finds nothing.
  EXPECT_FALSE(bundle->LoadBytes("prefab/role/role02"));
}

TEST(AssetBundleFormat, DamagedBundlesAreRefusedWithTheReason) {
  const std::vector<std::uint8_t> good = AssetBundle::Encode(SampleEntries());
  // The sample's data is 18 + 7 + 0 bytes at the end of the file.
  const std::size_t firstDataByte = good.size() - 25;
  struct Case {
    std::string name;
    // Builds the damaged bytes on demand. The cases that edit the good bundle change a copy, so
    // one case's damage never reaches the next.
    std::function<std::vector<std::uint8_t>()> make;
    std::string errorContains;
  };
  // The edits show the header layout: the magic starts at byte 0, the version at byte 4 and the
  // entry count fills bytes 8 to 11. Setting those four to 0xFF gives 4294967295, which must be
  // refused for not fitting in the file. The size cases compare 18 + 7 + 0 = 25 announced bytes
  // with what follows: 24 after dropping one, 26 after adding one.
  const std::vector<Case> cases = {
      {"empty", [] { return std::vector<std::uint8_t>{}; }, "does not start with BRAB"},
      {"other magic", [&] { auto b = good; b[0] = 'X'; return b; }, "does not start with BRAB"},
      {"newer version", [&] { auto b = good; b[4] = 2; return b; }, "version 2 is not supported"},
      {"header cut short", [&] { return std::vector<std::uint8_t>(good.begin(), good.begin() + 9); }, "header is cut short"},
      {"impossible entry count", [&] { auto b = good; b[8] = b[9] = b[10] = b[11] = 0xFF; return b; }, "entry count 4294967295 does not fit"},
      // Long enough for the entry count, cut inside the second entry.
      {"entry table cut short", [&] { return std::vector<std::uint8_t>(good.begin(), good.begin() + 57); }, "entry 1: entry table is cut short"},
      {"data cut short", [&] { return std::vector<std::uint8_t>(good.begin(), good.end() - 1); }, "entries hold 25 bytes but 24 bytes follow"},
      {"trailing bytes", [&] { auto b = good; b.push_back(0); return b; }, "entries hold 25 bytes but 26 bytes follow"},
      {"flipped data byte", [&] { auto b = good; b[firstDataByte] ^= 0x01; return b; }, "Prefab/Role/Role02: CRC-32"},
      {"duplicate path", [] { return AssetBundle::Encode({{"A", Bytes("1")}, {"A", Bytes("2")}}); }, "entry 1: duplicate resource path A"},
      {"empty path", [] { return AssetBundle::Encode({{"", Bytes("1")}}); }, "entry 0: empty resource path"},
      // A path can hold any byte; a line break or an escape must not reach the log as it is.
      {"control bytes in a path", [] { return AssetBundle::Encode({{"A\nB\x1b", Bytes("1")}, {"A\nB\x1b", Bytes("2")}}); },
       "entry 1: duplicate resource path A\\x0AB\\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(AssetBundle::Parse(c.make(), AssetBundle::kNoChecksum, &error));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("asset bundle: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.errorContains), std::string::npos) << error;
    // Neither a raw line break nor a raw escape may appear in the message; the last case expects
    // them written out as \x0A and \x1B.
    EXPECT_EQ(error.find_first_of("\n\x1b"), std::string::npos) << error;
  }
}

class AssetBundleDownloadTest : public WebTest {};

TEST_F(AssetBundleDownloadTest, TheExpectedChecksumDecidesWhetherTheDownloadIsKept) {
  const std::vector<std::uint8_t> encoded = AssetBundle::Encode(SampleEntries());
  const std::uint32_t crc = AssetBundle::Crc32(encoded);
  std::vector<std::uint8_t> damaged = encoded;
  // The last entry holds no bytes, so the file's final byte is the 0xFF that ends
  // Textures/skin.png. Flipping bit 0x40 makes it 0xBF, and the error must name that entry.
  damaged.back() ^= 0x40;
  // The handlers read local buffers by reference, so each request must be finished before this
  // test returns.
  m_server.Handle("/bundle", [&](const auto&) { return Response::Text(200, std::string(encoded.begin(), encoded.end())); });
  m_server.Handle("/damaged", [&](const auto&) { return Response::Text(200, std::string(damaged.begin(), damaged.end())); });
  m_server.Handle("/gone", [](const auto&) { return Response::Text(404, "gone"); });

  struct Case {
    std::string name;
    std::string path;
    std::uint32_t expected;
    WebResult result;
    std::string errorContains;
  };
  // Two checks are at work. The caller's checksum covers the whole file, while each entry's own
  // CRC is still verified when the caller asks for no check. Zero must be compared like any other
  // value, so it cannot double as the marker for no check.
  const std::vector<Case> cases = {
      {"no check", "/bundle", WebRequest::kNoChecksum, WebResult::Success, ""},
      {"right checksum", "/bundle", crc, WebResult::Success, ""},
      {"wrong checksum", "/bundle", crc ^ 1u, WebResult::DataProcessingError, "does not match the expected"},
      {"zero is a checksum too", "/bundle", 0u, WebResult::DataProcessingError, "does not match the expected 0x00000000"},
      {"damaged, no check", "/damaged", WebRequest::kNoChecksum, WebResult::DataProcessingError, "Textures/skin.png: CRC-32"},
      {"not found", "/gone", WebRequest::kNoChecksum, WebResult::ProtocolError, "HTTP error 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebRequest request = WebRequest::GetAssetBundle(m_server.Url(c.path), c.expected, m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.Result(), c.result);
    EXPECT_NE(request.Error().find(c.errorContains), std::string::npos) << request.Error();
    const std::shared_ptr<AssetBundle> bundle = request.DownloadedAssetBundle();
    // A bundle is handed out exactly when the request succeeded; any failure must yield null.
    EXPECT_EQ(bundle != nullptr, c.result == WebResult::Success);
    if (bundle) {
      EXPECT_EQ(bundle->Count(), 3u);
    }
  }
}

}  // namespace
