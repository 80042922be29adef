// The sound synthesizer, run as the build runs it, and what it makes of the game's sounds.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 22050.0;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The samples of a 16-bit mono PCM WAV file at 22050 Hz, as fractions of full scale; empty when
// the file is anything else.
std::vector<double> Samples(const std::string& bytes) {
  auto le = [&](std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
  };
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0) return {};
  if (le(20, 2) != 1 || le(22, 2) != 1 || le(24, 4) != 22050 || le(34, 2) != 16 || bytes.compare(36, 4, "data") != 0) return {};
  const std::uint32_t dataBytes = le(40, 4);
  if (44 + static_cast<std::size_t>(dataBytes) != bytes.size()) return {};
  std::vector<double> samples(dataBytes / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(le(44 + 2 * i, 2)) / 32768.0;
  return samples;
}

double Peak(const std::vector<double>& s) {
  double peak = 0.0;
  for (double v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

double Rms(const std::vector<double>& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += s[i] * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// Share of the signal's energy below `cutoff` Hz (lowPass) or above it, by a one-pole filter.
double BandShare(const std::vector<double>& s, double cutoff, bool lowPass) {
  const double k = 1.0 - std::exp(-2.0 * M_PI * cutoff / kRate);
  double filtered = 0.0, band = 0.0, all = 0.0;
  for (double v : s) {
    filtered += k * (v - filtered);
    const double part = lowPass ? filtered : v - filtered;
    band += part * part;
    all += v * v;
  }
  return all > 0.0 ? band / all : 0.0;
}

int Soundc(const std::string& arguments, std::string* out = nullptr) {
  const fs::path capture = fs::temp_directory_path() / ("bikerace-soundc-" + std::to_string(::getpid()) + ".txt");
  const std::string command = "'" BIKERACE_BINARY_DIR "/tools/soundc/soundc' " + arguments + " >'" + capture.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  if (out) *out = ReadBytes(capture);
  fs::remove(capture);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class SoundcTest : public ::testing::Test {
 protected:
  SoundcTest() : m_out(fs::temp_directory_path() / ("bikerace-sounds-" + std::to_string(::getpid()))) {
    fs::remove_all(m_out);
  }
  ~SoundcTest() override { fs::remove_all(m_out); }
  fs::path m_out;
};

// The loops last whole bars, so the beat goes on across the seam.
struct MusicCase {
  const char* name;
  double beatsPerMinute;
  int bars;
};
constexpr MusicCase kMusic[] = {{"MenuMusic", 104.0, 8}, {"RaceMusic", 150.0, 8}};
const char* const kEffects[] = {"CountdownTick", "CountdownGo", "Jump", "SpeedBand", "Crash", "Bump", "ParcelBurst", "Finish", "Fail"};

TEST_F(SoundcTest, TheBuildsSoundsAreTheToolsOutputByteForByteAndEveryOneDecodes) {
  std::string listed;
  ASSERT_EQ(Soundc("--list", &listed), 0) << listed;
  std::vector<std::string> names;
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::vector<std::string> expected;
  for (const auto& music : kMusic) expected.push_back(music.name);
  for (const char* effect : kEffects) expected.push_back(effect);
  std::sort(expected.begin(), expected.end());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, expected);

  std::string log;
  ASSERT_EQ(Soundc("'" + m_out.string() + "'", &log), 0) << log;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadBytes(m_out / (name + ".wav"));
    // A second run makes the same bytes as the build did: nothing random, nothing from the clock.
    EXPECT_EQ(bytes, ReadBytes(fs::path(BIKERACE_BINARY_DIR "/resources/Sound") / (name + ".wav")));
    std::string error;
    auto clip = engine::AudioClip::Decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, engine::AudioType::Wav, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_NEAR(clip->LengthSeconds(), static_cast<double>(Samples(bytes).size()) / kRate, 0.01);
  }
  EXPECT_NE(Soundc(""), 0) << "no output folder is an error";
}

TEST_F(SoundcTest, MusicLoopsAreWholeBarsWithABassLineAndAMelodyAtAFullLevel) {
  for (const MusicCase& music : kMusic) {
    SCOPED_TRACE(music.name);
    const auto samples = Samples(ReadBytes(fs::path(BIKERACE_BINARY_DIR "/resources/Sound") / (std::string(music.name) + ".wav")));
    ASSERT_FALSE(samples.empty());
    const double seconds = music.bars * 4 * 60.0 / music.beatsPerMinute;
    EXPECT_NEAR(static_cast<double>(samples.size()), seconds * kRate, 1.0);
    EXPECT_GT(Peak(samples), 0.5);
    EXPECT_LT(Peak(samples), 0.95) << "headroom: no clipping";
    // Bass and drums below 250 Hz, the melody and the hats above 1 kHz: neither is missing.
    EXPECT_GT(BandShare(samples, 250.0, true), 0.1);
    EXPECT_GT(BandShare(samples, 1000.0, false), 0.05);
    // Every beat sounds: no bar falls silent.
    const auto bar = static_cast<std::size_t>(samples.size() / static_cast<std::size_t>(music.bars));
    for (int b = 0; b < music.bars; ++b)
      EXPECT_GT(Rms(samples, static_cast<std::size_t>(b) * bar, static_cast<std::size_t>(b + 1) * bar), 0.05) << "bar " << b;
  }
}

TEST_F(SoundcTest, EffectsSoundAtOnceAreShortAndEndInSilence) {
  for (const char* effect : kEffects) {
    SCOPED_TRACE(effect);
    const auto samples = Samples(ReadBytes(fs::path(BIKERACE_BINARY_DIR "/resources/Sound") / (std::string(effect) + ".wav")));
    ASSERT_FALSE(samples.empty());
    EXPECT_LE(static_cast<double>(samples.size()) / kRate, 2.5);
    EXPECT_GT(Peak(samples), 0.5);
    EXPECT_LT(Peak(samples), 0.95);
    // Heard on the event's frame, not a beat later.
    const auto first = std::find_if(samples.begin(), samples.end(), [](double v) { return std::abs(v) > 0.05; });
    EXPECT_LT(static_cast<double>(first - samples.begin()) / kRate, 0.02);
    // No click at the end: the last 10 ms are near silence.
    const std::size_t tail = static_cast<std::size_t>(0.01 * kRate);
    EXPECT_LT(Rms(samples, samples.size() - tail, samples.size()), 0.02);
  }
}

}  // namespace
