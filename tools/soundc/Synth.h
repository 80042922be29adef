#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// A mono sample buffer and the voices the game's sounds are made of. Every voice adds into the
// buffer at a start time; nothing here allocates per sample. Times in seconds, levels as
// fractions of full scale.
class Synth {
 public:
  static constexpr int kSampleRate = 22050;

  enum class Wave { Sine, Square, Triangle, Saw };

  // `wrap`: voices that run past the end continue at the start, so a music loop joins seamlessly.
  Synth(double seconds, bool wrap);

  // A pitched note: `wave` at `frequency` Hz for `length` s with an attack/decay/release envelope
  // (attack 5 ms, then decaying towards `sustain` with time constant `decay` s), a vibrato of
  // `vibrato` semitones at 5.5 Hz, and a one-pole low-pass at `cutoff` Hz (0: none).
  struct Note {
    Wave wave = Wave::Square;
    double frequency = 440.0;
    double length = 0.25;
    double level = 0.2;
    double sustain = 0.6;
    double decay = 0.15;
    double release = 0.04;
    double vibrato = 0.0;
    double cutoff = 0.0;
    double pulseWidth = 0.5;  // Square only: the high part of the cycle, 0 to 1
  };
  void AddNote(double start, const Note& note);

  // A tone whose pitch glides exponentially from `from` to `to` Hz over `length` s, fading out.
  void AddSweep(double start, Wave wave, double from, double to, double length, double level, double cutoff = 0.0);

  // White noise through a one-pole low-pass (`cutoff` Hz; 0: none) or, with `highPass`, the
  // rest above it; decays exponentially with time constant `decay` s.
  void AddNoise(double start, double length, double level, double decay, double cutoff, bool highPass = false);

  void AddKick(double start, double level);
  void AddSnare(double start, double level);
  void AddHat(double start, double level);

  // Mixes `other` in at `start` (wrapping like the voices).
  void Mix(const Synth& other, double start, double gain);

  // Soft-limits and scales so that the loudest sample sits at `peak` of full scale.
  void Master(double peak);
  // 16-bit little-endian mono PCM in a RIFF WAVE file.
  std::vector<std::uint8_t> ToWav() const;

  const std::vector<float>& Samples() const { return m_samples; }
  double Seconds() const { return static_cast<double>(m_samples.size()) / kSampleRate; }

 private:
  void Add(std::int64_t index, float value);

  std::vector<float> m_samples;
  bool m_wrap;
  std::uint32_t m_noiseState = 0x12345678u;  // a fixed seed: the build gives the same bytes every time
};
