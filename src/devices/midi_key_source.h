#pragma once
// A key or paddles on a MIDI adapter, read through the ALSA sequencer: a
// note's on and off are a contact's closing and opening. Which note is
// which contact is set, since adapters differ; the notes sit behind
// MidiNotes, which a test fakes.
//
// What it needs: the ALSA sequencer (/dev/snd/seq, the snd-seq module) and
// access to it, which the 'audio' group gives where the desktop does not.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/key_source.h"

struct snd_seq_event;

namespace platform {

struct MidiNote {
  int note = 0;
  bool on = false;  // a note-on of velocity 0 is an off, as MIDI has it

  bool operator==(const MidiNote&) const = default;
};

// A sequencer event as a note: note-on and note-off, on any channel;
// nothing for every other event.
std::optional<MidiNote> MidiNoteFromEvent(const snd_seq_event& event);

// The boundary: the notes that came, or the end of every port sending them.
class MidiNotes {
 public:
  virtual ~MidiNotes() = default;
  // Readable when notes may be waiting.
  virtual int Fd() const = 0;
  struct Taken {
    std::vector<MidiNote> notes;
    bool gone = false;
  };
  // Never blocks.
  virtual Taken Take() = 0;
  // The ports it listens to, for the screen.
  virtual std::string Describe() const = 0;
};

struct MidiContactNotes {
  struct Binding {
    int note;
    Contact contact;
  };
  std::vector<Binding> bindings;

  // Notes 1 and 2 (C#-1 and D-1), as adapters that send paddles as MIDI use.
  static MidiContactNotes DefaultPaddles();
  // Note 0 (C-1) unless told otherwise.
  static MidiContactNotes StraightOn(int note = 0);
};

// The ALSA sequencer's notes. `from` names the port to listen to ("24:0",
// or a client's name as aconnect -i shows it); empty listens to every port
// that sends, other than the system's own and Midi Through. Throws
// KeySourceError saying what it needs when the sequencer cannot be opened or
// there is nothing to listen to.
std::unique_ptr<MidiNotes> OpenAlsaMidiNotes(const std::string& from);

class MidiKeySource : public KeySource {
 public:
  // Notes are stamped with `clock` as they are read.
  MidiKeySource(Clock& clock, std::unique_ptr<MidiNotes> notes, MidiContactNotes contacts);
  std::string Describe() const override;
  int WaitFd() const override { return notes_->Fd(); }
  std::vector<KeyInputEvent> Read() override;

 private:
  Clock& clock_;
  std::unique_ptr<MidiNotes> notes_;
  MidiContactNotes contacts_;
  bool ended_ = false;
};

}  // namespace platform
