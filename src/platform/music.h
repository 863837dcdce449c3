#pragma once
// The PC music-macro language used for short sound effects (the menu's error
// sound "MB L8 T240 o2 B2>C2E-1.", the bell), turned into a plain list of
// notes that the audio back end renders in the background.
//
// Octaves are numbered as in scientific pitch (o4 A = 440 Hz, o2 B =
// 123.47 Hz) and tuned in equal temperament from A4 = 440 Hz.

#include <string_view>
#include <vector>

namespace platform {

struct MusicNote {
  double frequencyHz = 0;   // 0 for a rest
  double seconds = 0;       // the whole length of the note
  double soundSeconds = 0;  // how much of it sounds (articulation); the rest is silent
  bool operator==(const MusicNote&) const = default;
};

// The frequency of a note given as semitones from C of octave 0 (C0 = 0,
// A4 = 57).
double NoteFrequency(int semitonesFromC0);

// Parses a music-macro string. Understood: MF/MB (foreground/background; both
// play in the background here), MN/ML/MS (normal 7/8, legato, staccato 3/4),
// Ln (1-64), Tn (32-255 quarter notes per minute), On (0-6), > and <, notes
// A-G with + or # (sharp) or - (flat), a length and dots, Pn pauses, Nn note
// numbers (0 a rest, 1 = C of octave 0). Letters may be in either case and
// blanks are ignored. Anything else, and values out of range, are skipped so
// that a bad string never stops the program.
std::vector<MusicNote> ParseMusic(std::string_view macro);

}  // namespace platform
