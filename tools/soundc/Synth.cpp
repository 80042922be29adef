/*
 * Renders voices sample by sample and sums them into one float buffer. A voice method turns its
 * start time into a sample index, shapes an oscillator or noise with a one-pole low-pass and an
 * envelope, and passes each value to Add, which settles what happens beyond the buffer's ends. The
 * drums combine sweeps and noise. Master reshapes the finished sum, so it belongs after the last
 * voice and before ToWav. The noise state carries over between calls, so the order of noise voices
 * changes the samples.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// `phase` counts cycles, not radians, and just its fraction is used, so callers let it grow. A
// phase of 2.75 gives cycle 0.75: saw 0.5, triangle 0, square -1 at half width.
double Oscillator(Synth::Wave wave, double phase, double pulseWidth) {
  const double cycle = phase - std::floor(phase);
  switch (wave) {
    case Synth::Wave::Sine: return std::sin(kTwoPi * cycle);
    case Synth::Wave::Square: return cycle < pulseWidth ? 1.0 : -1.0;
    case Synth::Wave::Triangle: return cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle;
    case Synth::Wave::Saw: return 2.0 * cycle - 1.0;
  }
  return 0.0;
}

// Coefficient of a one-pole low-pass at `cutoff` Hz; 1 lets everything through.
double LowPassCoefficient(double cutoff) {
  if (cutoff <= 0.0) return 1.0;
  // The share of the gap to the input that is closed per sample: 3000 Hz gives 1 - exp(-0.855),
  // about 0.57.
  return 1.0 - std::exp(-kTwoPi * cutoff / Synth::kSampleRate);
}

}  // namespace

Synth::Synth(double seconds, bool wrap)
    : m_samples(static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate + 0.5), 0.0f), m_wrap(wrap) {}

void Synth::Add(std::int64_t index, float value) {
  const auto size = static_cast<std::int64_t>(m_samples.size());
  if (size == 0) return;
  // The remainder of a negative index is negative, hence the second step: with size 100, -30
  // becomes 70.
  if (m_wrap) index = ((index % size) + size) % size;
  else if (index < 0 || index >= size) return;
  m_samples[static_cast<std::size_t>(index)] += value;
}

void Synth::AddNote(double start, const Note& note) {
  const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
  const auto count = static_cast<std::int64_t>((note.length + note.release) * kSampleRate);
  const double lowPass = LowPassCoefficient(note.cutoff);
  double phase = 0.0, filtered = 0.0, level = 0.0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double envelope;
    if (t < 0.005) envelope = t / 0.005;
    else envelope = note.sustain + (1.0 - note.sustain) * std::exp(-(t - 0.005) / note.decay);
    // Holds the last value before the release, so the fade starts where the note was, even if the
    // attack was cut short.
    if (t < note.length) level = envelope;
    else envelope = level * std::max(0.0, 1.0 - (t - note.length) / note.release);
    const double bend = note.vibrato > 0.0 && t > 0.12 ? note.vibrato * std::sin(kTwoPi * 5.5 * t) : 0.0;
    // Adding up phase keeps the wave continuous while vibrato moves the pitch; a bend of 12 would
    // double the frequency.
    phase += note.frequency * std::exp2(bend / 12.0) / kSampleRate;
    filtered += lowPass * (Oscillator(note.wave, phase, note.pulseWidth) - filtered);
    Add(first + i, static_cast<float>(filtered * envelope * note.level));
  }
}

void Synth::AddSweep(double start, Wave wave, double from, double to, double length, double level, double cutoff) {
  const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
  const auto count = static_cast<std::int64_t>(length * kSampleRate);
  const double lowPass = LowPassCoefficient(cutoff);
  double phase = 0.0, filtered = 0.0;
  for (std::int64_t i = 0; i < count; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(count);
    // Equal steps of time give equal pitch ratios: 150 to 45 Hz passes 82 Hz halfway. Neither end
    // may be zero.
    phase += from * std::pow(to / from, u) / kSampleRate;
    // Rises over the first fortieth of the sweep, 7 ms of a 0.28 s one, then falls linearly to
    // silence.
    const double envelope = std::min(1.0, u * 40.0) * (1.0 - u);
    filtered += lowPass * (Oscillator(wave, phase, 0.5) - filtered);
    Add(first + i, static_cast<float>(filtered * envelope * level));
  }
}

void Synth::AddNoise(double start, double length, double level, double decay, double cutoff, bool highPass) {
  const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
  const auto count = static_cast<std::int64_t>(length * kSampleRate);
  const double lowPass = LowPassCoefficient(cutoff);
  double filtered = 0.0;
  for (std::int64_t i = 0; i < count; ++i) {
    // xorshift32: cheap, and the same sequence on every machine.
    m_noiseState ^= m_noiseState << 13;
    m_noiseState ^= m_noiseState >> 17;
    m_noiseState ^= m_noiseState << 5;
    const double white = static_cast<double>(m_noiseState) / 2147483648.0 - 1.0;
    filtered += lowPass * (white - filtered);
    // With no cutoff the filter follows the input exactly, so the high-pass remainder is silence.
    const double sample = highPass ? white - filtered : filtered;
    const double t = static_cast<double>(i) / kSampleRate;
    const double envelope = std::min(1.0, t / 0.002) * std::exp(-t / decay);
    Add(first + i, static_cast<float>(sample * envelope * level));
  }
}

void Synth::AddKick(double start, double level) {
  // A sine that drops from 150 to 45 Hz: the thump, then a click of noise on top.
  AddSweep(start, Wave::Sine, 150.0, 45.0, 0.28, level);
  AddNoise(start, 0.01, level * 0.3, 0.004, 3000.0);
}

void Synth::AddSnare(double start, double level) {
  AddNoise(start, 0.2, level, 0.06, 6000.0);
  AddSweep(start, Wave::Triangle, 240.0, 160.0, 0.08, level * 0.6);
}

void Synth::AddHat(double start, double level) { AddNoise(start, 0.05, level, 0.015, 7000.0, true); }

void Synth::Mix(const Synth& other, double start, double gain) {
  const auto first = static_cast<std::int64_t>(std::llround(start * kSampleRate));
  for (std::size_t i = 0; i < other.m_samples.size(); ++i)
    Add(first + static_cast<std::int64_t>(i), static_cast<float>(other.m_samples[i] * gain));
}

void Synth::Master(double peak) {
  float loudest = 0.0f;
  for (float& sample : m_samples) {
    sample = std::tanh(sample);  // rounds off the rare peaks where voices pile up
    loudest = std::max(loudest, std::abs(sample));
  }
  // Silence has no peak to scale by; going on would divide by zero.
  if (loudest <= 0.0f) return;
  const auto gain = static_cast<float>(peak / loudest);
  for (float& sample : m_samples) sample *= gain;
}

std::vector<std::uint8_t> Synth::ToWav() const {
  std::vector<std::uint8_t> bytes;
  const auto dataBytes = static_cast<std::uint32_t>(m_samples.size() * 2);
  bytes.reserve(44 + dataBytes);
  auto text = [&](std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); };
  // Least significant byte first: 22050 is 0x5622 and goes out as 22 56 00 00.
  auto le = [&](std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
  };
  text("RIFF");
  // The RIFF size leaves out the first eight bytes of the 44-byte header.
  le(36 + dataBytes, 4);
  text("WAVEfmt ");
  le(16, 4);
  le(1, 2);  // PCM
  le(1, 2);  // mono
  le(kSampleRate, 4);
  le(kSampleRate * 2, 4);
  le(2, 2);
  le(16, 2);
  text("data");
  le(dataBytes, 4);
  for (float sample : m_samples) {
    // Without the clamp, samples beyond full scale would not fit in 16 bits.
    const auto value = static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    le(static_cast<std::uint16_t>(value), 2);
  }
  return bytes;
}
