#pragma once
// The sending drill without its screen: contact events from the student's key
// go through the keyer to key edges (which the screen plays as the sidetone),
// the edges become marks and spaces for the decoder, and at the end the
// decoded text is judged against the line that was to be sent: the
// alignment, each part of the fist in dits against its target, and the
// worst characters. Everything is passed its time, on the clock the key
// source stamps its events with, so a test drives it with scripted events.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"
#include "decoding/decode_report.h"
#include "decoding/timing_decoder.h"
#include "keying/keyer.h"
#include "platform/key_source.h"
#include "progress/sending_store.h"

namespace learn {

using Seconds = keying::Seconds;

// A line is over when the key has been up this many dits after the last
// character of it, or for kGiveUpSeconds (and that many dits) anywhere: a
// student who stops to think for a moment is not cut off.
inline constexpr double kEndDits = 14;
inline constexpr double kGiveUpDits = 35;
inline constexpr double kGiveUpSeconds = 4;

// One part of the fist against its target, in dits.
struct TimingRow {
  std::string_view label;
  double target = 0;
  decoding::Spread measured;
};

struct SendingResult {
  std::string intended;  // trainer symbols, as asked for
  std::string decoded;   // as keyed
  decoding::DecodeReport report;
  std::vector<TimingRow> timing;  // dit, dah, element gap, character gap, word gap
};

class SendingDrillModel {
 public:
  SendingDrillModel(const core::Tables& tables, std::string intended, const keying::KeyerSettings& keyer);

  // A contact closed or opened; the key edges up to its time, oldest first.
  std::vector<keying::KeyEdge> Contact(const platform::ContactEvent& event);
  // Time has gone on to `now`: the edges the keyer makes meanwhile.
  std::vector<keying::KeyEdge> Advance(Seconds now);
  // When Advance next has something to do (an element of the keyer ends);
  // none while it waits for a contact.
  std::optional<Seconds> NextStep() const { return keyer_.NextStep(); }

  const std::string& Intended() const { return intended_; }
  // What the decoder has read so far.
  const std::string& Decoded() const { return decoder_.Text(); }
  bool KeyDown() const { return down_; }
  bool Keyed() const { return marks_ > 0; }
  // The line was keyed and the key has been up long enough since.
  bool Over(Seconds now) const;

  // The decoder finished and the result judged; the model takes no more.
  SendingResult Finish();

 private:
  void Take(const std::vector<keying::KeyEdge>& edges);
  double DitSeconds() const;

  std::string intended_;
  keying::Keyer keyer_;
  decoding::Decoder decoder_;
  bool down_ = false;
  Seconds downAt_{0};
  Seconds upAt_{0};
  int marks_ = 0;
};

// The report's timing as bars, one line each:
//   "Dah           2.61 ±0.30  ██████████████|"
// the bar `width` columns long for kBarDits dits, the target a marker in it.
inline constexpr double kBarDits = 8;
std::vector<std::string> TimingBars(const std::vector<TimingRow>& rows, int width);

// The alignment as two lines over each other: the line to send, and under
// each symbol what was keyed for it ('-' for nothing); the marks line shows
// '^' under each one wrong. Display forms, so a prosign takes its width.
struct AlignmentLines {
  std::string intended;
  std::string keyed;
  std::string marks;
};
AlignmentLines AlignmentOf(const SendingResult& result);

// What the store keeps of it.
progress::SendingSession SessionOf(const SendingResult& result, const std::string& started, int wpm,
                                   const std::string& source, const std::string& ended);

}  // namespace learn
