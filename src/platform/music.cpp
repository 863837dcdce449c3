/*
 * Turns a music-macro string into a list of timed notes. A reader walks the text, skipping blanks
 * and upper-casing letters, and each command letter it yields is applied to one PlayState that
 * carries octave, default length, tempo and articulation from command to command. Notes and pauses
 * take their seconds from tempo and length, and their pitch from equal temperament. A number out
 * of range is read and dropped, leaving the state as it was.
 */
#include "platform/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace platform {
namespace {

// A4 counted from C0 (57): the reference pitch that sounds at 440 Hz.
constexpr int kSemitonesA4 = 4 * 12 + 9;
constexpr int kMaxOctave = 6;
// Seven octaves of twelve: N84 is semitone 83, B of octave 6.
constexpr int kMaxNoteNumber = 84;

class MacroReader {
 public:
  explicit MacroReader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  char Next() {
    SkipBlanks();
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
  }
  bool Take(char wanted) {
    SkipBlanks();
    if (pos_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[pos_])) == wanted) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A decimal number, if one follows; very long digit runs saturate.
  std::optional<int> Number() {
    SkipBlanks();
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      return std::nullopt;
    }
    long value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      // Clamping at every digit keeps value * 10 far from overflow; "9999999" reads as 100000,
      // which no range check accepts.
      value = std::min(value * 10 + (text_[pos_] - '0'), 100000L);
      ++pos_;
    }
    return static_cast<int>(value);
  }
  int Dots() {
    int dots = 0;
    while (Take('.')) ++dots;
    return dots;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

struct PlayState {
  int octave = 4;
  int length = 4;   // the L value: 4 = a quarter note
  int tempo = 120;  // quarter notes per minute
  double articulation = 7.0 / 8.0;
};

bool InRange(const std::optional<int>& n, int low, int high) { return n && *n >= low && *n <= high; }

// Each dot makes the note half as long again, dot after dot.
double NoteSeconds(const PlayState& state, int length, int dots) {
  // A whole note is four quarter notes, so at tempo T it lasts 4 * 60 / T seconds; T120 L4 gives
  // 240 / 480 = 0.5 s, and one dot makes it 0.75 s.
  double seconds = 240.0 / (state.tempo * length);
  for (int i = 0; i < dots; ++i) seconds *= 1.5;
  return seconds;
}

MusicNote Note(const PlayState& state, int semitones, int length, int dots) {
  const double seconds = NoteSeconds(state, length, dots);
  return {NoteFrequency(semitones), seconds, seconds * state.articulation};
}

MusicNote Rest(const PlayState& state, int length, int dots) {
  const double seconds = NoteSeconds(state, length, dots);
  return {0, seconds, 0};
}

int LetterSemitone(char letter) {
  // Callers pass only upper-case A to G, so letter - 'A' stays within the table.
  constexpr int kFromA[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  return kFromA[letter - 'A'];
}

void ReadMode(MacroReader& reader, PlayState& state) {
  if (reader.AtEnd()) return;
  switch (reader.Next()) {
    case 'N': state.articulation = 7.0 / 8.0; break;
    case 'L': state.articulation = 1.0; break;
    case 'S': state.articulation = 3.0 / 4.0; break;
    default: break;  // MF, MB and anything else: everything plays in the background
  }
}

void ReadNote(MacroReader& reader, PlayState& state, char letter, std::vector<MusicNote>& notes) {
  // o4 A gives 4 * 12 + 9 = 57, which is 440 Hz; o0 C- gives -1, just below C0.
  int semitones = state.octave * 12 + LetterSemitone(letter);
  // Only one accidental is read; a second one is taken later as an unknown command and skipped.
  if (reader.Take('+') || reader.Take('#')) {
    ++semitones;
  } else if (reader.Take('-')) {
    --semitones;
  }
  const std::optional<int> length = reader.Number();
  const int dots = reader.Dots();
  // With no length, or one outside 1-64, the note uses L; a bad number is still consumed.
  notes.push_back(Note(state, semitones, InRange(length, 1, 64) ? *length : state.length, dots));
}

void ReadCommand(MacroReader& reader, PlayState& state, char command, std::vector<MusicNote>& notes) {
  if (command >= 'A' && command <= 'G') {
    ReadNote(reader, state, command, notes);
    return;
  }
  switch (command) {
    case 'M': ReadMode(reader, state); return;
    case '>': state.octave = std::min(state.octave + 1, kMaxOctave); return;
    case '<': state.octave = std::max(state.octave - 1, 0); return;
    default: break;
  }
  // Every remaining command, unknown letters included, consumes a number that follows it.
  const std::optional<int> n = reader.Number();
  switch (command) {
    case 'O':
      if (InRange(n, 0, kMaxOctave)) state.octave = *n;
      break;
    case 'L':
      if (InRange(n, 1, 64)) state.length = *n;
      break;
    case 'T':
      if (InRange(n, 32, 255)) state.tempo = *n;
      break;
    case 'P': {
      const int dots = reader.Dots();
      if (InRange(n, 1, 64)) notes.push_back(Rest(state, *n, dots));
      break;
    }
    case 'N':
      if (InRange(n, 1, kMaxNoteNumber)) {
        // N1 is semitone 0, C0, so Nn maps to n - 1; N58 is A4.
        notes.push_back(Note(state, *n - 1, state.length, 0));
      } else if (n == 0) {
        notes.push_back(Rest(state, state.length, 0));
      }
      break;
    default: break;  // unknown letters and stray characters are skipped
  }
}

}  // namespace

double NoteFrequency(int semitonesFromC0) {
  // Each 12 semitones doubles the frequency: 69 gives 880 Hz.
  return 440.0 * std::exp2((semitonesFromC0 - kSemitonesA4) / 12.0);
}

std::vector<MusicNote> ParseMusic(std::string_view macro) {
  std::vector<MusicNote> notes;
  PlayState state;
  MacroReader reader(macro);
  // AtEnd skips trailing blanks first, so Next never reads past the end.
  while (!reader.AtEnd()) {
    const char command = reader.Next();
    ReadCommand(reader, state, command, notes);
  }
  return notes;
}

}  // namespace platform
