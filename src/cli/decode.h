#pragma once
// `morse-trainer decode`: Morse from a sound file, standard input, the
// capture device or a file of key events, printed as text; with the text
// that was meant, a report on the sending: errors, speed, the dah/dit ratio
// and the gaps in dits with their spread, per character and overall, and
// the worst characters.

#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "decoding/decode_report.h"
#include "platform/sound_capture.h"

namespace cli {

struct DecodeOptions {
  std::string input{};   // a sound file, "-" for standard input
  std::string events{};  // --events FILE, "-" for standard input
  bool live = false;     // the default capture device
  std::optional<std::string> expect{};
  std::string expectFile{};
  bool json = false;
};

// Opens the default capture device; nothing, with `error` set, when it
// cannot.
using CaptureOpener = std::function<std::unique_ptr<platform::SoundCapture>(std::string& error)>;

// Prints the text, or the report, on `out`; messages on `err`. Returns the
// exit status: 1 when the input holds no Morse or cannot be read.
int RunDecode(const DecodeOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
              const CaptureOpener& openCapture = {});

// What the audio front end found besides the text, for the report.
struct HeardAudio {
  std::optional<double> pitchHz;
  std::optional<double> signalToNoiseDb;
};

// The report as text and as JSON (overall.dah_dit_ratio and the rest).
std::string ReportText(const decoding::DecodeReport& report);
std::string ReportJson(const decoding::DecodeReport& report, const HeardAudio& audio);

}  // namespace cli
