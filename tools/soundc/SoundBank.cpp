/*
 * Builds the program's sounds in code, by name. SoundBank::Make finds a maker in the map of Makers
 * and runs it, and Names lists the keys of that same map, so the two cannot disagree. The two
 * pieces of music are written as text through Song, while the effects layer notes, sweeps, noise
 * and drums on a Synth directly. Each maker adds its layers first and calls Master last. A new
 * sound needs a maker and an entry in the map.
 */
#include "SoundBank.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "Song.h"

namespace {

using Wave = Synth::Wave;

// Sets only the timbre. Frequency, length and the other fields keep the defaults of Synth::Note
// until the caller or Song fills them in.
Synth::Note Voice(Wave wave, double level, double sustain, double decay, double cutoff = 0.0) {
  Synth::Note note;
  note.wave = wave;
  note.level = level;
  note.sustain = sustain;
  note.decay = decay;
  note.cutoff = cutoff;
  return note;
}

// Calm and bright, for the login, match and result screens.
Synth MenuMusic() {
  Song song(104.0, 8);
  Synth::Note lead = Voice(Wave::Square, 0.16, 0.55, 0.25, 3200.0);
  lead.pulseWidth = 0.25;
  lead.vibrato = 0.15;
  // Eight bars of eight tokens fill the loop exactly. A token too few would move all later notes
  // forward, as bar lines are not checked. The literals join at a "|", which keeps the tokens on
  // both sides apart.
  song.Melody("E5 - D5 C5 D5 - E5 - | D5 - B4 - G4 - - . | C5 - E5 - A5 - G5 - | F5 - E5 D5 C5 - - . |"
              "E5 - G5 - C6 - B5 A5 | G5 - D5 - B4 - D5 - | C5 - F5 - A5 - G5 F5 | E5 - D5 - - . . .",
              lead);
  // Eight chords, one per bar. The bass pattern lasts one bar: root held for two eighths, rest,
  // root, fifth held for two, octave, rest.
  song.Chords("C G Am F C G F G", "R - . R F - O .", Voice(Wave::Triangle, 0.42, 0.5, 0.3),
              Voice(Wave::Sine, 0.06, 0.2, 0.08));
  song.Drums("K.h.S.h.K.hKS.h.", 0.5);
  // Output returns a reference, so this makes a copy that can outlive the song.
  Synth out = song.Output();
  out.Master(0.7);
  return out;
}

// Driving, in A minor, for the race itself.
Synth RaceMusic() {
  // A beat lasts 0.4 s, so the eight bars last 12.8 s.
  Song song(150.0, 8);
  Synth::Note lead = Voice(Wave::Saw, 0.2, 0.6, 0.2, 2600.0);
  lead.vibrato = 0.1;
  song.Melody("A4 C5 E5 A5 G5 E5 C5 E5 | F5 - E5 - C5 - A4 - | G4 C5 E5 G5 F5 E5 D5 C5 | D5 - B4 - G4 - D5 - |"
              "E5 - A5 - C6 - B5 A5 | A5 - G5 F5 E5 - C5 - | D5 - G5 - B5 - A5 G5 | G#5 - - E5 B4 - G#4 -",
              lead);
  // The bass has no rests or holds: each eighth note is struck anew, on the root or on the octave.
  song.Chords("Am F C G Am F G E", "R R O R R R O R", Voice(Wave::Saw, 0.3, 0.3, 0.08, 700.0),
              Voice(Wave::Square, 0.05, 0.2, 0.05, 2000.0));
  song.Drums("K.hkS.h.K.hkS.hS", 0.6);
  Synth out = song.Output();
  out.Master(0.7);
  return out;
}

Synth Blip(double frequency, double length) {
  // The extra 0.1 s leaves room after the note's end.
  Synth out(length + 0.1, false);
  Synth::Note note = Voice(Wave::Sine, 0.6, 0.0, length * 0.5);
  note.frequency = frequency;
  note.length = length;
  out.AddNote(0.0, note);
  // The same note is used again for a quieter second layer, an octave higher and starting at the
  // same time.
  note.wave = Wave::Square;
  note.level = 0.12;
  note.frequency = frequency * 2.0;
  note.cutoff = 4000.0;
  out.AddNote(0.0, note);
  out.Master(0.8);
  return out;
}

Synth CountdownGo() {
  Synth out(0.8, false);
  // The three notes start together as a chord: a root, the fifth above it and the octave.
  for (double frequency : {880.0, 1318.5, 1760.0}) {
    Synth::Note note = Voice(Wave::Square, 0.15, 0.5, 0.2, 5000.0);
    note.frequency = frequency;
    note.length = 0.55;
    note.release = 0.2;
    out.AddNote(0.0, note);
  }
  out.Master(0.8);
  return out;
}

Synth Jump() {
  Synth out(0.4, false);
  out.AddSweep(0.0, Wave::Square, 260.0, 980.0, 0.32, 0.3, 3500.0);
  out.AddNoise(0.0, 0.25, 0.2, 0.08, 2500.0);
  out.Master(0.75);
  return out;
}

Synth SpeedBand() {
  Synth out(0.7, false);
  out.AddSweep(0.0, Wave::Saw, 220.0, 880.0, 0.55, 0.3, 2000.0);
  // Runs an octave above the first sweep and starts 0.05 s later.
  out.AddSweep(0.05, Wave::Sine, 440.0, 1760.0, 0.5, 0.3);
  out.AddNoise(0.0, 0.6, 0.25, 0.3, 5000.0, true);
  out.Master(0.75);
  return out;
}

Synth Crash() {
  Synth out(0.9, false);
  out.AddNoise(0.0, 0.8, 0.9, 0.18, 1800.0);
  out.AddNoise(0.0, 0.3, 0.4, 0.06, 6000.0, true);
  out.AddSweep(0.0, Wave::Sine, 120.0, 40.0, 0.4, 0.8);
  out.AddNoise(0.12, 0.3, 0.4, 0.05, 3000.0);  // a second knock as the bike lands on its side
  out.Master(0.85);
  return out;
}

// Lighter than a crash: one dull knock of wheel on frame, no fall after it.
Synth Bump() {
  Synth out(0.35, false);
  out.AddKick(0.0, 0.55);
  out.AddNoise(0.0, 0.12, 0.45, 0.03, 1200.0);
  out.AddNoise(0.01, 0.06, 0.2, 0.015, 5000.0, true);  // the clack of plastic
  out.Master(0.8);
  return out;
}

Synth ParcelBurst() {
  Synth out(0.5, false);
  out.AddNoise(0.0, 0.4, 0.8, 0.07, 4000.0);
  out.AddSweep(0.0, Wave::Triangle, 600.0, 150.0, 0.25, 0.5);
  for (double at : {0.06, 0.11, 0.17}) out.AddNoise(at, 0.05, 0.35, 0.012, 8000.0, true);  // cardboard bits
  out.Master(0.8);
  return out;
}

Synth Finish() {
  Synth out(2.0, false);
  Synth::Note note = Voice(Wave::Square, 0.18, 0.6, 0.3, 4000.0);
  note.pulseWidth = 0.3;
  const double arpeggio[] = {523.25, 659.26, 783.99};
  // The notes start at 0, 0.11 and 0.22 s, so the chord at 0.33 s falls on the next beat of the
  // same rhythm.
  for (int i = 0; i < 3; ++i) {
    note.frequency = arpeggio[i];
    note.length = 0.1;
    out.AddNote(i * 0.11, note);
  }
  // The note is reused, so the chord keeps the wave, level and pulse width set above and changes
  // only what is set from here on.
  note.vibrato = 0.2;
  note.length = 1.1;
  note.release = 0.4;
  // The three arpeggio notes together, with the octave of the first on top.
  for (double frequency : {523.25, 659.26, 783.99, 1046.5}) {
    note.frequency = frequency;
    out.AddNote(0.33, note);
  }
  // A snare roll that swells into the chord.
  for (int i = 0; i < 6; ++i) out.AddSnare(0.33 - 0.05 * (6 - i), 0.15 + 0.05 * i);
  // The roll's last snare is at 0.28 s with level 0.4, so the kick comes one roll step later,
  // together with the chord.
  out.AddKick(0.33, 0.8);
  out.Master(0.8);
  return out;
}

Synth Fail() {
  Synth out(2.0, false);
  Synth::Note note = Voice(Wave::Saw, 0.3, 0.7, 0.3, 1400.0);
  // Each note is a semitone below the one before, and the long last note goes down one more.
  const double fall[] = {392.0, 369.99, 349.23};
  for (int i = 0; i < 3; ++i) {
    note.frequency = fall[i];
    note.length = 0.26;
    out.AddNote(i * 0.32, note);
  }
  note.frequency = 329.63;
  note.length = 0.8;
  note.release = 0.25;
  note.vibrato = 0.35;
  // 0.96 is 3 * 0.32, the next place in the rhythm of the three notes before.
  out.AddNote(0.96, note);
  out.Master(0.75);
  return out;
}

// Built on the first call, and then shared. std::less<> lets find take a string_view without
// making a std::string of it.
const std::map<std::string, std::function<Synth()>, std::less<>>& Makers() {
  static const std::map<std::string, std::function<Synth()>, std::less<>> makers = {
      {"MenuMusic", MenuMusic},
      {"RaceMusic", RaceMusic},
      {"CountdownTick", [] { return Blip(880.0, 0.12); }},
      {"CountdownGo", CountdownGo},
      {"Jump", Jump},
      {"SpeedBand", SpeedBand},
      {"Crash", Crash},
      {"Bump", Bump},
      {"ParcelBurst", ParcelBurst},
      {"Finish", Finish},
      {"Fail", Fail},
  };
  return makers;
}

}  // namespace

// Collected once from the map, so the names come in the map's sorted order and not in the order
// written there.
const std::vector<std::string>& SoundBank::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const auto& [name, maker] : Makers()) all.push_back(name);
    return all;
  }();
  return names;
}

// Runs the maker on each call, so the caller gets a Synth of its own. An unknown name throws
// std::invalid_argument; the match is exact, including case.
Synth SoundBank::Make(std::string_view name) {
  const auto it = Makers().find(name);
  if (it == Makers().end()) throw std::invalid_argument("no sound named \"" + std::string(name) + "\"");
  return it->second();
}
