/*
 * Drives the web service's download calls through whole engine frames against a local test server
 * and checks what reaches the callback and the disk. Each test installs handlers on the server,
 * starts a download, and lets RunUntilIdle run frames until nothing is pending; only then are the
 * captured results read. One table of failing addresses, built by the fixture, is shared by the
 * file test and the texture, bundle and clip test, so a new kind of failure added there is tried
 * on all of them. Handlers and callbacks capture locals by reference, so those locals have to
 * outlive the RunUntilIdle call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HttpTest.h"
#include "engine/web/AssetBundle.h"
#include "engine/image/Texture.h"
#include "tests/support/TestMedia.h"

namespace {

using Response = TestHttpServer::Response;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Sets the body alone; status, announced length and stall settings keep the defaults of Response,
// and a handler may change them afterwards, as /short and /stall do.
Response Body(std::string bytes) {
  Response response;
  response.body = std::move(bytes);
  return response;
}

// Answers every failure the handlers have to survive, by path.
void HandleFailures(TestHttpServer& server) {
  server.Handle("/broken", [](const auto&) { return Response::Text(500, "boom"); });
  server.Handle("/garbage", [](const auto&) { return Body("this is not what was asked for"); });
  server.Handle("/short", [](const auto&) {
    Response response = Body(std::string(1000, 'x'));
    response.announcedLength = 5000;  // the connection closes 4000 bytes early
    return response;
  });
  server.Handle("/stall", [](const auto&) {
    Response response = Body(std::string(64 * 1024, 's'));
    // The first 1024 of the 65536 bytes go out before the stall, so the client has already
    // received part of an answer when it gives up.
    response.splitAt = 1024;
    response.midBodyStallSeconds = 30.0;  // the low-speed time-out cuts it
    return response;
  });
  // Answers that are not the resource: a redirect with nowhere to go, no content, not modified.
  server.Handle("/moved-nowhere", [](const auto&) { return Response::Text(302, "<html>moved</html>"); });
  server.Handle("/no-content", [](const auto&) { return Response::Text(204, ""); });
  server.Handle("/not-modified", [](const auto&) { return Response::Text(304, ""); });
}

struct FailureCase {
  std::string name;
  std::string url;
};

class HttpDownloadTest : public HttpTest {
 protected:
  // SDL reads this variable when its audio starts, so it is set before the first fixture of the
  // suite exists. The dummy driver lets the clip tests run on a machine without a sound device.
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }

  // GoogleTest builds a new fixture for each test, so the failure handlers are installed again
  // every time and a test only adds the paths of its own.
  HttpDownloadTest() { HandleFailures(m_server); }

  // Not found, server error, cut short, stalled, refused, a redirect without Location, 204, 304;
  // `garbage` adds an answer that is no image, bundle or sound.
  std::vector<FailureCase> Failures(bool garbage) const {
    std::vector<FailureCase> cases = {
        {"not found", m_server.Url("/missing")},
        {"server error", m_server.Url("/broken")},
        {"cut short", m_server.Url("/short")},
        {"stalled", m_server.Url("/stall")},
        {"refused", TestHttpServer::RefusedUrl()},
        {"302 without Location", m_server.Url("/moved-nowhere")},
        {"204", m_server.Url("/no-content")},
        {"304", m_server.Url("/not-modified")},
    };
    // This answer arrives complete, so it is a failure only for a caller that decodes the body. A
    // plain file download would just store the bytes, which is why that test asks for the list
    // without it.
    if (garbage) cases.push_back({"undecodable", m_server.Url("/garbage")});
    return cases;
  }
};

TEST_F(HttpDownloadTest, DownloadFileWritesTheWholeAnswerAndHandsOverTheRequest) {
  std::string payload;
  // Because 7 and 256 share no factor, the values run through all 256 bytes before repeating: 0,
  // 7, 14 and so on, with i = 37 giving 259 % 256 = 3. NUL, CR and LF are therefore in the
  // payload, and a text-mode write or a stop at NUL would show.
  for (int i = 0; i < 200000; ++i) payload.push_back(static_cast<char>(i * 7 % 256));
  m_server.Handle("/save", [&payload](const auto&) { return Body(payload); });
  const fs::path target = m_folder / "save.bin";
  // The unnamed stream closes at the end of this statement, so the old contents are on disk before
  // the download begins.
  std::ofstream(target, std::ios::binary) << "older save";
  int calls = 0;
  std::shared_ptr<engine::WebRequest> kept;
  m_http->DownloadFile(m_server.Url("/save"), target.string(), [&](const std::shared_ptr<engine::WebRequest>& request) {
    ++calls;
    kept = request;
  });
  RunUntilIdle();

  // Stops the test here if no callback came, since `kept` would still be null and the next lines
  // dereference it.
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(kept->Failed());
  EXPECT_EQ(kept->ResponseCode(), 200);
  EXPECT_EQ(kept->DownloadedBytes(), payload.size());
  EXPECT_EQ(ReadFile(target), payload);
  // The whole listing is compared, so a temporary file left beside the target fails the test too.
  EXPECT_EQ(FileNames(m_folder), std::vector<std::string>{"save.bin"});
}

TEST_F(HttpDownloadTest, AFailedDownloadCallsBackAndLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path target = m_folder / "save.bin";
  for (const FailureCase& c : Failures(false)) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case; otherwise a case that damaged the file would make the
    // following ones fail as well.
    std::ofstream(target, std::ios::binary | std::ios::trunc) << "older save";
    std::vector<bool> failed;
    m_http->DownloadFile(c.url, target.string(), [&](const std::shared_ptr<engine::WebRequest>& request) {
      failed.push_back(request->Failed());
    });
    RunUntilIdle();
    // One comparison checks both the number of calls and their value: no call gives an empty
    // vector, and two calls give two elements.
    EXPECT_EQ(failed, std::vector<bool>{true});
    EXPECT_EQ(ReadFile(target), "older save");
    EXPECT_EQ(FileNames(m_folder), std::vector<std::string>{"save.bin"});
  }
}

TEST_F(HttpDownloadTest, ADownloadIntoAMissingFolderFailsWithoutMakingIt) {
  m_server.Handle("/save", [](const auto&) { return Body("data"); });
  std::vector<bool> failed;
  // Nothing creates the "cache" folder beforehand, so the target cannot be opened although the
  // server answers properly. The failure has to come through the callback like any other.
  m_http->DownloadFile(m_server.Url("/save"), (m_folder / "cache" / "save.bin").string(),
                       [&](const std::shared_ptr<engine::WebRequest>& request) { failed.push_back(request->Failed()); });
  RunUntilIdle();
  EXPECT_EQ(failed, std::vector<bool>{true});
  EXPECT_TRUE(FileNames(m_folder).empty());
}

TEST_F(HttpDownloadTest, GetTextureHandsOverTheDecodedImage) {
  // Six different values in two rows of three, so swapped rows or columns change the result.
  // 0x123456FF has four different channel bytes, which makes a wrong channel order show as well.
  const std::vector<std::uint32_t> pixels = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x123456FF, 0xFFFFFFFF, 0x000000FF};
  m_server.Handle("/skin", [&pixels](const auto&) { return Body(TestMedia::Png(3, 2, pixels)); });
  int calls = 0;
  std::shared_ptr<engine::Texture> texture;
  m_http->GetTexture(m_server.Url("/skin"), [&](std::shared_ptr<engine::Texture> t) {
    ++calls;
    texture = std::move(t);
  });
  RunUntilIdle();
  ASSERT_EQ(calls, 1);
  ASSERT_NE(texture, nullptr);
  // The sizes are asserted, not just expected, because the loops below read exactly 3 by 2 pixels.
  ASSERT_EQ(texture->Width(), 3);
  ASSERT_EQ(texture->Height(), 2);
  std::vector<std::uint32_t> read;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) read.push_back(texture->PixelRgba(x, y));
  }
  EXPECT_EQ(read, pixels);
}

TEST_F(HttpDownloadTest, GetAssetBundleHandsOverTheBundle) {
  // One entry is JSON text and the other holds NUL bytes and 0xFF. The encoded bundle is passed to
  // Body through an iterator pair, which keeps NULs that a C string would end at.
  const std::string rider = R"({"name": "Role02"})";
  const std::vector<engine::AssetBundle::Entry> entries = {{"Prefab/Role/Role02", Bytes(rider)},
                                                           {"LocalModel/Names_table", {0, 0, 0, 2, 0xFF}}};
  const std::vector<std::uint8_t> encoded = engine::AssetBundle::Encode(entries);
  m_server.Handle("/bundle", [&encoded](const auto&) { return Body(std::string(encoded.begin(), encoded.end())); });
  int calls = 0;
  std::shared_ptr<engine::AssetBundle> bundle;
  m_http->GetAssetBundle(m_server.Url("/bundle"), [&](std::shared_ptr<engine::AssetBundle> b) {
    ++calls;
    bundle = std::move(b);
  });
  RunUntilIdle();
  ASSERT_EQ(calls, 1);
  ASSERT_NE(bundle, nullptr);
  // The names are expected in the order the entries were encoded, not sorted: "Prefab" comes
  // before "LocalModel".
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Prefab/Role/Role02", "LocalModel/Names_table"}));
  const auto bytes = bundle->LoadBytes("Prefab/Role/Role02");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), rider);
}

TEST_F(HttpDownloadTest, GetAudioClipHandsOverTheDecodedClip) {
  m_server.Handle("/clip", [](const auto&) { return Body(TestMedia::ToneWav(22050, 11025)); });
  int calls = 0;
  std::shared_ptr<engine::AudioClip> clip;
  m_http->GetAudioClip(
      m_server.Url("/clip"),
      [&](std::shared_ptr<engine::AudioClip> c) {
        ++calls;
        clip = std::move(c);
      },
      engine::AudioType::Wav);
  RunUntilIdle();
  ASSERT_EQ(calls, 1);
  ASSERT_NE(clip, nullptr);
  // 11025 / 22050 from the call to ToneWav gives the 0.5 seconds; the tolerance allows for small
  // differences in the decoded length.
  EXPECT_NEAR(clip->LengthSeconds(), 0.5, 0.01);
}

// After a failure the texture and bundle callbacks get nothing, exactly once; the clip callback
// is not called at all.
TEST_F(HttpDownloadTest, FailedTextureBundleAndClipDownloadsFollowTheirCallbackRules) {
  // A damaged bundle: one byte of an entry changed, so its CRC-32 no longer matches.
  std::vector<std::uint8_t> damaged = engine::AssetBundle::Encode({{"Prefab/Role/Role02", Bytes("{}")}});
  // Flipping the lowest bit changes the byte whatever its value was, so the damage does not depend
  // on how the entry is encoded.
  damaged.back() ^= 0x01;
  m_server.Handle("/damaged", [&damaged](const auto&) { return Body(std::string(damaged.begin(), damaged.end())); });
  auto cases = Failures(true);
  cases.push_back({"damaged bundle", m_server.Url("/damaged")});

  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> textures;  // whether each call brought something
    std::vector<bool> bundles;
    int clips = 0;
    // All three downloads start before the single RunUntilIdle, so they wait out a stalled address
    // together instead of one after another.
    m_http->GetTexture(c.url, [&](std::shared_ptr<engine::Texture> t) { textures.push_back(t != nullptr); });
    m_http->GetAssetBundle(c.url, [&](std::shared_ptr<engine::AssetBundle> b) { bundles.push_back(b != nullptr); });
    m_http->GetAudioClip(c.url, [&](std::shared_ptr<engine::AudioClip>) { ++clips; }, engine::AudioType::Wav);
    RunUntilIdle();
    // A single false means one call that brought a null pointer; an empty vector would mean the
    // callback was never made.
    EXPECT_EQ(textures, std::vector<bool>{false});
    EXPECT_EQ(bundles, std::vector<bool>{false});
    EXPECT_EQ(clips, 0);
  }
}

}  // namespace
