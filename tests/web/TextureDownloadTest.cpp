/*
 * Downloads images from the local test server and checks the decoded pixels or the reason for
 * refusal. The helpers build PNG files in memory, a handler serves them, and
 * WebRequest::GetTexture turns the answer into a Texture. The single limit maxResponseBytes is
 * tested in two places: against the bytes received and against the size of the decoded pixels. The
 * refusal cases use files that differ in how far they get before failing, so the error text shows
 * which check stopped them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WebTest.h"
#include "engine/image/Texture.h"
#include "tests/support/TestMedia.h"

namespace {

using engine::WebRequest;
using engine::WebResult;
using Response = TestHttpServer::Response;

// Expects four bytes per pixel in the order red, green, blue, alpha, with rows from the top.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  TestMedia::PngImage image;
  image.width = width;
  image.height = height;
  image.samples.assign(rgba.begin(), rgba.end());
  return TestMedia::Png(image);
}

// Pixels that do not compress, so the file is about as large as the image.
std::string NoisePng(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  // A fixed seed gives the same pixels, and so the same file size, on every run.
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : rgba) {
    state = state * 1664525u + 1013904223u;
    // The high bits of this kind of generator vary best; the low bits repeat after short cycles
    // and would compress.
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return EncodePng(width, height, rgba);
}

// Labels whatever bytes it is given as image/png. The text and PPM cases rely on this: the content
// has to be judged by its bytes, not by the header.
Response Png(std::string bytes) {
  Response response;
  response.body = std::move(bytes);
  response.headers.emplace_back("Content-Type", "image/png");
  return response;
}

class TextureDownloadTest : public WebTest {};

TEST_F(TextureDownloadTest, APngIsDecodedToItsExactPixels) {
  // 3 x 2, rows from the top, with a half-transparent pixel.
  const std::vector<std::uint32_t> expected = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF,
                                               0xFFFFFF80, 0x00000000, 0x12345678};
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t pixel : expected) {
    // Splits each pixel from the top byte down, so 0x12345678 becomes 12 34 56 78, with red first
    // and alpha last.
    for (int shift : {24, 16, 8, 0}) rgba.push_back(static_cast<std::uint8_t>(pixel >> shift));
  }
  const std::string png = EncodePng(3, 2, rgba);
  m_server.Handle("/skin.png", [&](const auto&) { return Png(png); });

  WebRequest request = WebRequest::GetTexture(m_server.Url("/skin.png"), m_settings);
  SendAndRun(request);

  ASSERT_EQ(request.Result(), WebResult::Success) << request.Error();
  const std::shared_ptr<engine::Texture> texture = request.DownloadedTexture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  // The match is exact, so colours must not be multiplied by alpha: the white pixel with alpha
  // 0x80 keeps 0xFF in all three colours.
  EXPECT_EQ(texture->Pixels(), rgba);
  for (int y = 0; y < 2; ++y) {
    // Rows are three pixels wide, so x = 2, y = 1 reads index 5, the pixel 0x12345678.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(texture->PixelRgba(x, y), expected[y * 3 + x]) << x << "," << y;
  }
}

TEST_F(TextureDownloadTest, AJpegIsDecodedOpaque) {
  // One grey channel of 200, which is 0xC8, throughout. A flat image survives JPEG's lossy coding,
  // which allows the exact comparison below.
  const std::vector<std::uint8_t> grey(16 * 8, 200);
  const std::string jpeg = TestMedia::Jpeg(16, 8, 1, grey);
  m_server.Handle("/photo.jpg", [&](const auto&) {
    Response response;
    response.body = jpeg;
    response.headers.emplace_back("Content-Type", "image/jpeg");
    return response;
  });
  WebRequest request = WebRequest::GetTexture(m_server.Url("/photo.jpg"), m_settings);
  SendAndRun(request);
  ASSERT_EQ(request.Result(), WebResult::Success) << request.Error();
  ASSERT_TRUE(request.DownloadedTexture());
  EXPECT_EQ(request.DownloadedTexture()->Width(), 16);
  EXPECT_EQ(request.DownloadedTexture()->Height(), 8);
  // The grey value is repeated in red, green and blue, and alpha is filled with 0xFF because JPEG
  // has none.
  EXPECT_EQ(request.DownloadedTexture()->PixelRgba(7, 3), 0xC8C8C8FFu);
}

TEST_F(TextureDownloadTest, BadOrOversizedImagesAreRefused) {
  const std::string noise = NoisePng(64, 64);  // about 16 KiB
  // Guards the test data: the file has to be well above the 8192-byte limit used below for the
  // size refusals to mean anything.
  ASSERT_GT(noise.size(), 12000u);
  const std::string bomb = EncodePng(1024, 1024, std::vector<std::uint8_t>(1024 * 1024 * 4, 7));  // 4 MiB of pixels
  // The bomb must be small as a file, far under its 1 MiB limit, so that only its decoded size can
  // get it refused.
  ASSERT_LT(bomb.size(), 64u * 1024u);
  m_server.Handle("/noise.png", [&](const auto&) { return Png(noise); });
  m_server.Handle("/noise-unannounced.png", [&](const auto&) {
    Response response = Png(noise);
    // Without an announced length the client cannot refuse up front and has to count the bytes as
    // they arrive. That is why the expected message for this case gives no total size.
    response.unannouncedLength = true;
    return response;
  });
  m_server.Handle("/bomb.png", [&](const auto&) { return Png(bomb); });
  m_server.Handle("/text.png", [](const auto&) { return Png("just some words"); });
  m_server.Handle("/half.png", [&](const auto&) { return Png(noise.substr(0, noise.size() / 2)); });
  m_server.Handle("/gone.png", [](const auto&) { return Response::Text(404, "gone"); });
  // A valid 16-bit PPM: the decoder once read past its buffer on these; now only PNG and JPEG are read.
  std::string ppm = "P6\n4 4\n65535\n" + std::string(4 * 4 * 3 * 2, '\x7F');
  m_server.Handle("/deep.ppm", [&](const auto&) { return Png(ppm); });

  struct Case {
    std::string path;
    std::size_t limit;
    WebResult result;
    std::string errorContains;
  };
  // The bomb would decode to 1024 x 1024 x 4 = 4194304 bytes, four times its limit of 1048576.
  // Half a PNG still has a readable header, so it fails at decoding, while plain words already
  // fail at reading.
  const std::vector<Case> cases = {
      {"/noise.png", 8 * 1024, WebResult::DataProcessingError, "response of " + std::to_string(noise.size()) + " bytes exceeds the limit of 8192 bytes"},
      {"/noise-unannounced.png", 8 * 1024, WebResult::DataProcessingError, "response exceeds the limit of 8192 bytes"},
      {"/bomb.png", 1024 * 1024, WebResult::DataProcessingError, "1024x1024 pixels exceeds the limit of 1048576 decoded bytes"},
      {"/text.png", 1024 * 1024, WebResult::DataProcessingError, "image could not be read"},
      {"/half.png", 1024 * 1024, WebResult::DataProcessingError, "image could not be decoded"},
      {"/gone.png", 1024 * 1024, WebResult::ProtocolError, "HTTP error 404"},
      {"/deep.ppm", 1024 * 1024, WebResult::DataProcessingError, "image could not be read: not a PNG or JPEG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_settings.maxResponseBytes = c.limit;
    WebRequest request = WebRequest::GetTexture(m_server.Url(c.path), m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.Result(), c.result);
    EXPECT_TRUE(request.Failed());
    EXPECT_EQ(request.DownloadedTexture(), nullptr);
    EXPECT_NE(request.Error().find(c.errorContains), std::string::npos) << request.Error();
    // The error must stay on one line, whatever the server sent.
    EXPECT_EQ(request.Error().find('\n'), std::string::npos) << request.Error();
  }

  // The same noise within the limit decodes, so the refusals above are the limit's doing.
  m_settings.maxResponseBytes = 1024 * 1024;
  // The noise decodes to 64 x 64 x 4 = 16384 bytes, so both the file and its pixels fit in 1 MiB.
  WebRequest fits = WebRequest::GetTexture(m_server.Url("/noise-unannounced.png"), m_settings);
  SendAndRun(fits);
  ASSERT_TRUE(fits.DownloadedTexture()) << fits.Error();
  EXPECT_EQ(fits.DownloadedTexture()->Width(), 64);
}

}  // namespace
