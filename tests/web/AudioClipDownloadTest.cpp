/*
 * Downloads audio from the local test server and checks what the request makes of it. Generated
 * WAV bytes go from a server handler through WebRequest::GetAudioClip to a decoded clip, or to an
 * error that says why there is none. SDL is pointed at its dummy audio driver before the first
 * test of the suite, because the driver choice has to be in the environment before audio is
 * opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WebTest.h"
#include "engine/audio/AudioClip.h"
#include "tests/support/TestMedia.h"

namespace {

using engine::AudioClip;
using engine::AudioType;
using engine::WebRequest;
using engine::WebResult;
using Response = TestHttpServer::Response;

class AudioClipDownloadTest : public WebTest {
 protected:
  // Tests never need a sound card and must not play through one.
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(AudioClipDownloadTest, AWavIsDecodedIntoAClipOfItsLength) {
  // 11025 samples at 22050 per second last 0.5 seconds, the length checked below.
  const std::string wav = TestMedia::ToneWav(22050, 11025);  // half a second
  m_server.Handle("/tone.wav", [&](const auto&) { return Response::Text(200, wav); });
  // Unknown names no format, yet it must give the same clip as asking for Wav outright.
  for (const AudioType type : {AudioType::Wav, AudioType::Unknown}) {
    SCOPED_TRACE(static_cast<int>(type));
    WebRequest request = WebRequest::GetAudioClip(m_server.Url("/tone.wav"), type, m_settings);
    SendAndRun(request);

    ASSERT_EQ(request.Result(), WebResult::Success) << request.Error();
    const std::shared_ptr<AudioClip> clip = request.DownloadedAudioClip();
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->LengthSeconds(), 0.5, 0.005);
    EXPECT_GT(clip->SampleBytes(), 0u);
    EXPECT_NE(clip->NativeChunk(), nullptr);
  }
}

TEST_F(AudioClipDownloadTest, BadAudioIsRefused) {
  // 2205 samples at 22050 per second are 0.1 seconds. Even at one byte a sample that is more than
  // the 1000-byte limit used below.
  const std::string wav = TestMedia::ToneWav(22050, 2205);
  m_server.Handle("/tone.wav", [&](const auto&) { return Response::Text(200, wav); });
  m_server.Handle("/noise.wav", [](const auto&) { return Response::Text(200, std::string(400, '\x5a')); });
  // Twenty bytes end before any sample data, so the file starts like a WAV but has nothing to
  // play.
  m_server.Handle("/header-only.wav", [&](const auto&) { return Response::Text(200, wav.substr(0, 20)); });
  m_server.Handle("/gone.wav", [](const auto&) { return Response::Text(404, "gone"); });

  struct Case {
    std::string name;
    std::string path;
    AudioType type;
    std::size_t limit;
    WebResult result;
    std::string errorContains;
  };
  // One MiB is far above all the bodies served here, so only the case with its own limit of 1000
  // can fail on size.
  const std::size_t roomy = 1024 * 1024;
  const std::vector<Case> cases = {
      {"not the asked-for type", "/tone.wav", AudioType::OggVorbis, roomy, WebResult::DataProcessingError, "do not look like Ogg Vorbis audio"},
      {"not audio at all", "/noise.wav", AudioType::Unknown, roomy, WebResult::DataProcessingError, "could not be decoded"},
      {"cut after the header", "/header-only.wav", AudioType::Wav, roomy, WebResult::DataProcessingError, "WAV clip could not be decoded"},
      {"over the size limit", "/tone.wav", AudioType::Wav, 1000, WebResult::DataProcessingError, "exceeds the limit of 1000 bytes"},
      {"not found", "/gone.wav", AudioType::Wav, roomy, WebResult::ProtocolError, "HTTP error 404"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit must be in the settings before the request is built from them.
    m_settings.maxResponseBytes = c.limit;
    WebRequest request = WebRequest::GetAudioClip(m_server.Url(c.path), c.type, m_settings);
    SendAndRun(request);

    // An answer with unusable content is a DataProcessingError, while a 404 stays a ProtocolError
    // and its body is not reported as bad audio.
    EXPECT_EQ(request.Result(), c.result);
    EXPECT_TRUE(request.Failed());
    EXPECT_EQ(request.DownloadedAudioClip(), nullptr);
    EXPECT_NE(request.Error().find(c.errorContains), std::string::npos) << request.Error();
  }
}

}  // namespace
