#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "WebTest.h"
#include "engine/audio/AudioClip.h"

namespace {

using engine::AudioClip;
using engine::AudioType;
using engine::WebRequest;
using engine::WebResult;
using Response = TestHttpServer::Response;

void Put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM mono WAV of a 440 Hz tone.
std::string ToneWav(int sampleRate, int sampleCount) {
  std::string data;
  for (int i = 0; i < sampleCount; ++i) {
    const double value = std::sin(2.0 * 3.14159265358979 * 440.0 * i / sampleRate);
    Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 12000.0)));
  }
  std::string wav = "RIFF";
  Put32(wav, static_cast<std::uint32_t>(36 + data.size()));
  wav += "WAVEfmt ";
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, static_cast<std::uint32_t>(sampleRate));
  Put32(wav, static_cast<std::uint32_t>(sampleRate * 2));
  Put16(wav, 2);   // block align
  Put16(wav, 16);  // bits per sample
  wav += "data";
  Put32(wav, static_cast<std::uint32_t>(data.size()));
  return wav + data;
}

class AudioClipDownloadTest : public WebTest {
 protected:
  // Tests never need a sound card and must not play through one.
  static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(AudioClipDownloadTest, AWavIsDecodedIntoAClipOfItsLength) {
  const std::string wav = ToneWav(22050, 11025);  // half a second
  m_server.Handle("/tone.wav", [&](const auto&) { return Response::Text(200, wav); });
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
  const std::string wav = ToneWav(22050, 2205);
  m_server.Handle("/tone.wav", [&](const auto&) { return Response::Text(200, wav); });
  m_server.Handle("/noise.wav", [](const auto&) { return Response::Text(200, std::string(400, '\x5a')); });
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
    m_settings.maxResponseBytes = c.limit;
    WebRequest request = WebRequest::GetAudioClip(m_server.Url(c.path), c.type, m_settings);
    SendAndRun(request);

    EXPECT_EQ(request.Result(), c.result);
    EXPECT_TRUE(request.Failed());
    EXPECT_EQ(request.DownloadedAudioClip(), nullptr);
    EXPECT_NE(request.Error().find(c.errorContains), std::string::npos) << request.Error();
  }
}

}  // namespace
