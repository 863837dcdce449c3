// The MIDI key through a fake at its boundary, the notes that came; the
// sequencer's events as notes; and the words when there is no sequencer.

#include "devices/midi_key_source.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Contact;
using platform::ContactEvent;
using platform::KeyInputEvent;
using platform::MidiNote;
using platform::SourceEnded;
using Seconds = std::chrono::duration<double>;

// Both readings return the settable now, so the test moves time between reads and each event's
// stamp shows which read produced it.
class FixedClock : public platform::Clock {
 public:
  double SecondsSinceMidnight() override { return now; }
  double MonotonicSeconds() override { return now; }
  std::string DateText() override { return "01-01-2026"; }
  std::string TimeText() override { return "00:00:00"; }
  // Events read before the test changes the time carry Seconds(5).
  double now = 5;
};

// Hands out what the test queued, one batch a read.
class FakeNotes : public platform::MidiNotes {
 public:
  // Keeps a reference to the test's vector, so that vector must outlive the source that owns this
  // fake. Each Take removes the front batch.
  explicit FakeNotes(std::vector<Taken>& batches) : batches_(batches) {}
  // There is no descriptor to poll, so these tests call Read directly.
  int Fd() const override { return -1; }
  std::string Describe() const override { return "USB MIDI Key (24:0)"; }
  Taken Take() override {
    // Once the queue is used up, a value-initialized Taken comes back.
    if (batches_.empty()) return {};
    Taken next = batches_.front();
    batches_.erase(batches_.begin());
    return next;
  }

 private:
  std::vector<Taken>& batches_;
};

TEST(MidiKeySource, NotesBecomeContacts) {
  // Each batch is a list of {note, on} pairs plus a flag. The third batch's true flag is what Read
  // reports as SourceEnded.
  std::vector<platform::MidiNotes::Taken> batches = {
      {{{1, true}, {60, true}, {2, true}}, false},  // note 60 is no contact
      {{{1, false}, {2, false}}, false},
      {{}, true},
  };
  FixedClock clock;
  platform::MidiKeySource source(clock, std::make_unique<FakeNotes>(batches),
                                 platform::MidiContactNotes::DefaultPaddles());
  // The contact notes from DefaultPaddles are joined with the fake's own Describe text.
  EXPECT_EQ(source.Describe(), "a dit paddle on note 1, dah paddle on note 2 of USB MIDI Key (24:0) (MIDI)");
  // Note 60 maps to no contact and is dropped, so only the dit and dah presses remain, both
  // stamped at now = 5.
  EXPECT_EQ(source.Read(), (std::vector<KeyInputEvent>{ContactEvent{Contact::kDit, true, Seconds(5)},
                                                       ContactEvent{Contact::kDah, true, Seconds(5)}}));
  clock.now = 6;
  EXPECT_EQ(source.Read(), (std::vector<KeyInputEvent>{ContactEvent{Contact::kDit, false, Seconds(6)},
                                                       ContactEvent{Contact::kDah, false, Seconds(6)}}));
  const std::vector<KeyInputEvent> last = source.Read();
  ASSERT_EQ(last.size(), 1U);
  ASSERT_TRUE(std::holds_alternative<SourceEnded>(last[0]));
  EXPECT_EQ(std::get<SourceEnded>(last[0]).reason, "the MIDI key has gone away");
  // After SourceEnded, Read keeps returning empty, even though the fake would still hand out empty
  // batches.
  EXPECT_TRUE(source.Read().empty()) << "nothing after the end";
}

TEST(MidiKeySource, AStraightKeyOnItsNote) {
  // With StraightOn, note 0 is the straight key. Note 1, the dit paddle under DefaultPaddles,
  // yields nothing here, so only note 0's press and release come out.
  std::vector<platform::MidiNotes::Taken> batches = {{{{0, true}, {1, true}, {0, false}}, false}};
  FixedClock clock;
  platform::MidiKeySource source(clock, std::make_unique<FakeNotes>(batches),
                                 platform::MidiContactNotes::StraightOn());
  EXPECT_EQ(source.Read(), (std::vector<KeyInputEvent>{ContactEvent{Contact::kStraight, true, Seconds(5)},
                                                       ContactEvent{Contact::kStraight, false, Seconds(5)}}));
}

TEST(MidiKeySource, SequencerEventsAsNotes) {
  const struct {
    snd_seq_event_type_t type;
    unsigned char note;
    unsigned char velocity;
    // nullopt marks events that are neither a note turning on nor a note turning off.
    std::optional<MidiNote> expected;
  } cases[] = {
      {SND_SEQ_EVENT_NOTEON, 1, 100, MidiNote{1, true}},
      {SND_SEQ_EVENT_NOTEON, 1, 0, MidiNote{1, false}},  // running status's way to say off
      {SND_SEQ_EVENT_NOTEOFF, 2, 64, MidiNote{2, false}},
      {SND_SEQ_EVENT_CONTROLLER, 1, 0, std::nullopt},
      {SND_SEQ_EVENT_KEYPRESS, 1, 100, std::nullopt},  // aftertouch
  };
  for (const auto& c : cases) {
    // Zero-initialized, so the fields the cases do not set hold defined values.
    snd_seq_event_t event{};
    event.type = c.type;
    event.data.note.note = c.note;
    event.data.note.velocity = c.velocity;
    EXPECT_EQ(platform::MidiNoteFromEvent(event), c.expected) << "type " << static_cast<int>(c.type);
  }
}

// Where the machine has no sequencer (this one, in a container), opening
// says what it needs instead of failing quietly.
TEST(MidiKeySource, SaysWhatItNeedsWithoutASequencer) {
  // With a sequencer present this check cannot run. Without one, opening must throw a
  // KeySourceError whose words name the ALSA sequencer and the snd-seq module.
  if (::access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has a sequencer";
  try {
    auto notes = platform::OpenAlsaMidiNotes("");
    ADD_FAILURE() << "opened";
  } catch (const platform::KeySourceError& error) {
    const std::string words = error.what();
    EXPECT_NE(words.find("ALSA sequencer cannot be opened"), std::string::npos) << words;
    EXPECT_NE(words.find("snd-seq"), std::string::npos) << words;
  }
}

}  // namespace
