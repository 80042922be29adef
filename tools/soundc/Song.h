#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Synth.h"

// A music loop of whole bars in 4/4, written as text: a melody, a chord per bar with a bass line
// and an arpeggio over it, and a drum pattern. The loop wraps, so its end joins its start.
//
// Notes are "A4", "C#5", "Bb3" (octave 4 holds A at 440 Hz); "-" holds the note before, "." is
// a rest. Chords are a root with an optional "m" for minor: "Am", "F", "G#".
class Song {
 public:
  Song(double beatsPerMinute, int bars);

  // One token per eighth note, eight per bar; a short melody repeats to fill the loop.
  void Melody(std::string_view notes, const Synth::Note& voice);
  // One chord per bar. `bassPattern` has one token per eighth note: "R" the root, "F" the fifth,
  // "O" the octave above, "-" hold, "." rest. The arpeggio plays the chord's tones in sixteenths
  // (skipped when its level is 0).
  void Chords(std::string_view chords, std::string_view bassPattern, const Synth::Note& bass, const Synth::Note& arpeggio);
  // One character per sixteenth, sixteen per bar, repeated every bar: "k" kick, "s" snare,
  // "h" hi-hat, "K" kick and hat, "S" snare and hat, "." nothing.
  void Drums(std::string_view pattern, double level);

  Synth& Output() { return m_out; }
  double StepSeconds() const { return m_beatSeconds / 2.0; }

  // MIDI note number of a note name; nullopt for anything else.
  static std::optional<int> NoteNumber(std::string_view name);
  static double Frequency(int noteNumber);

 private:
  double m_beatSeconds;
  int m_bars;
  Synth m_out;
};
