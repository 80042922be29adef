/*
 * Turns lines of text into timed notes on one Synth. Melody and Chords split their text into
 * tokens and share PlaySteps, each giving it a function that maps a token to a frequency; Drums
 * reads its pattern by the character. All of them add to m_out, whose length is fixed by the
 * constructor, and repeat short patterns by modulo until the bars are full. Text that cannot be
 * read throws std::invalid_argument, and what was added before that stays in m_out.
 */
#include "Song.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// A bar line only separates, like a space, so the number of tokens between two bar lines is not
// checked. Empty tokens are dropped.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '|') {
      if (!current.empty()) tokens.push_back(std::move(current));
      // A moved-from string has no specified content, so it is cleared before it is used again.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

int Semitone(char letter) {
  // Counted from C, where an octave's numbering starts, so A is 9 and C is 0. Other characters,
  // small letters included, give -1.
  static constexpr std::array<int, 7> kFromA = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (letter < 'A' || letter > 'G') return -1;
  return kFromA[static_cast<std::size_t>(letter - 'A')];
}

// Plays `tokens` one per step: a note name starts a note, "-" lengthens it, "." ends it.
template <class NoteOf>
void PlaySteps(Synth& out, const std::vector<std::string>& tokens, std::size_t stepsToFill, double step,
               Synth::Note voice, NoteOf&& noteOf) {
  // Also keeps the modulo below from dividing by zero.
  if (tokens.empty()) return;
  std::size_t i = 0;
  while (i < stepsToFill) {
    const std::string& token = tokens[i % tokens.size()];
    // A "-" seen here has no note before it to lengthen, as those that follow a note are skipped
    // with it; it counts as a rest.
    if (token == "-" || token == ".") {
      ++i;
      continue;
    }
    const std::optional<double> frequency = noteOf(token, i);
    if (!frequency) throw std::invalid_argument("not a note: \"" + token + "\"");
    // Counts the note and the holds after it: "E5 - - ." gives 3. The count runs on into a repeat
    // of the tokens but stops at the end of the loop.
    std::size_t length = 1;
    while (i + length < stepsToFill && tokens[(i + length) % tokens.size()] == "-") ++length;
    voice.frequency = *frequency;
    voice.length = static_cast<double>(length) * step * 0.92;  // a breath between notes
    out.AddNote(static_cast<double>(i) * step, voice);
    i += length;
  }
}

}  // namespace

// Four beats to a bar: 150 beats per minute and 8 bars give 0.4 * 4 * 8 = 12.8 s. m_beatSeconds
// must be declared before m_out, whose length is computed from it.
Song::Song(double beatsPerMinute, int bars)
    : m_beatSeconds(60.0 / beatsPerMinute), m_bars(bars), m_out(m_beatSeconds * 4.0 * bars, true) {}

std::optional<int> Song::NoteNumber(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  int semitone = Semitone(name[0]);
  if (semitone < 0) return std::nullopt;
  std::size_t at = 1;
  if (name[at] == '#') ++semitone, ++at;
  else if (name[at] == 'b') --semitone, ++at;
  // Exactly one digit from 0 to 8 must remain. The length is tested first, so "C#" fails without
  // reading past its end.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return std::nullopt;
  // "A4" gives 12 * 5 + 9 = 69 and "Bb3" gives 12 * 4 + 10 = 58. "Cb4" has semitone -1 and becomes
  // 59, the same as "B3".
  return 12 * (name[at] - '0' + 1) + semitone;
}

// Note 69 is 440 Hz and each 12 notes double it, so 81 is 880 Hz.
double Song::Frequency(int noteNumber) { return 440.0 * std::exp2((noteNumber - 69) / 12.0); }

void Song::Melody(std::string_view notes, const Synth::Note& voice) {
  PlaySteps(m_out, Tokens(notes), static_cast<std::size_t>(m_bars) * 8, StepSeconds(), voice,
            [](const std::string& token, std::size_t) -> std::optional<double> {
              const auto number = NoteNumber(token);
              return number ? std::optional<double>(Frequency(*number)) : std::nullopt;
            });
}

void Song::Chords(std::string_view chords, std::string_view bassPattern, const Synth::Note& bass,
                  const Synth::Note& arpeggio) {
  struct Chord {
    int root;  // MIDI number in octave 2
    bool minor;
  };
  std::vector<Chord> bars;
  for (const std::string& name : Tokens(chords)) {
    const bool minor = name.size() > 1 && name.back() == 'm';
    // The root is read as a note of octave 2: "Am" becomes "A2", number 45, and "G#" becomes
    // "G#2", number 44.
    const std::string rootName = (minor ? name.substr(0, name.size() - 1) : name) + "2";
    const auto root = NoteNumber(rootName);
    if (!root) throw std::invalid_argument("not a chord: \"" + name + "\"");
    bars.push_back({*root, minor});
  }
  if (bars.empty()) return;
  auto chordAt = [&](std::size_t bar) { return bars[bar % bars.size()]; };

  PlaySteps(m_out, Tokens(bassPattern), static_cast<std::size_t>(m_bars) * 8, StepSeconds(), bass,
            [&](const std::string& token, std::size_t step) -> std::optional<double> {
              // Eight steps make a bar. The chord is looked up where a note starts, so a note held
              // over a bar line keeps the old chord's pitch.
              const Chord chord = chordAt(step / 8);
              if (token == "R") return Frequency(chord.root);
              if (token == "F") return Frequency(chord.root + 7);
              if (token == "O") return Frequency(chord.root + 12);
              return std::nullopt;
            });

  if (arpeggio.level <= 0.0) return;
  const double sixteenth = StepSeconds() / 2.0;
  Synth::Note voice = arpeggio;
  // Replaces the length given by the caller; the gap separates the sixteenths.
  voice.length = sixteenth * 0.8;
  for (int bar = 0; bar < m_bars; ++bar) {
    const Chord chord = chordAt(static_cast<std::size_t>(bar));
    // Root, minor or major third, fifth and octave, in semitones above the root.
    const std::array<int, 4> tones = {0, chord.minor ? 3 : 4, 7, 12};
    // Runs up and down the tones in eight steps, twice per bar.
    static constexpr std::array<int, 8> kOrder = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int s = 0; s < 16; ++s) {
      // Two octaves above the bass root: for "Am" the first tone is 45 + 24 = 69, or 440 Hz.
      voice.frequency = Frequency(chord.root + 24 + tones[static_cast<std::size_t>(kOrder[static_cast<std::size_t>(s % 8)])]);
      m_out.AddNote((bar * 16 + s) * sixteenth, voice);
    }
  }
}

void Song::Drums(std::string_view pattern, double level) {
  if (pattern.empty()) return;
  const double sixteenth = StepSeconds() / 2.0;
  for (int s = 0; s < m_bars * 16; ++s) {
    // Sixteen characters start again with each bar; a length that does not divide 16 shifts
    // against the bars.
    const char hit = pattern[static_cast<std::size_t>(s) % pattern.size()];
    const double at = s * sixteenth;
    switch (hit) {
      // A capital adds a hat and falls through to the plain drum.
      case 'K': m_out.AddHat(at, level * 0.25); [[fallthrough]];
      case 'k': m_out.AddKick(at, level); break;
      case 'S': m_out.AddHat(at, level * 0.25); [[fallthrough]];
      case 's': m_out.AddSnare(at, level * 0.55); break;
      case 'h': m_out.AddHat(at, level * 0.25); break;
      case '.': break;
      default: throw std::invalid_argument(std::string("not a drum: '") + hit + "'");
    }
  }
}
