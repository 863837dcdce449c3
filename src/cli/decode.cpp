/*
 * Runs the decode command. It checks that exactly one source was given and reads the intended
 * text, if any. It then feeds key events, a sound file, standard input or the live capture device
 * into one decoding::Decoder. With neither JSON nor an intended text, it prints only the decoded
 * text. Otherwise it builds a report with decoding::ReportOn and prints it as text or JSON. Audio
 * goes through a ToneDecoder that is made only once the sample rate is known. Run-time failures
 * print a prefixed message and return kExitFailed.
 */
#include "cli/decode.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "audio_files/audio_file.h"
#include "cli/interrupt.h"
#include "cli/morse_job.h"
#include "cli/sending_text.h"
#include "core/tables.h"
#include "decoding/key_events.h"
#include "decoding/tone_decoder.h"
#include "morse/copy_check.h"
#include "platform/utf8_text.h"

namespace cli {

namespace {

constexpr std::string_view kCommand = "decode";
// The samples read from the capture device at a time: 20 ms at 48 kHz, so
// the text follows the key closely and Ctrl+C is seen at once.
constexpr std::size_t kLivePiece = 960;

using decoding::DecodeReport;
using decoding::Spread;
using decoding::TimingSummary;

// All run-time failures share the "morse-trainer decode:" prefix and the kExitFailed status.
int Fail(std::ostream& err, const std::string& why) {
  err << "morse-trainer " << kCommand << ": " << why << '\n';
  return kExitFailed;
}

// Formats with the given number of decimals, e.g. Fixed(3.14159, 2) gives "3.14"; the buffer
// leaves room for any ordinary report value.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Wraps one symbol as a string so DisplayForm can spell a prosign in its display form.
std::string Shown(char symbol) { return morse::DisplayForm(std::string(1, symbol)); }

std::string JsonText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// An absent value, such as a pitch that live or event input never measured, prints as JSON null.
std::string JsonNumber(std::optional<double> value, int decimals) {
  return value ? Fixed(*value, decimals) : "null";
}

std::string SpreadJson(const Spread& s) {
  return "{\"mean\": " + Fixed(s.mean, 3) + ", \"sd\": " + Fixed(s.sd, 3) +
         ", \"count\": " + std::to_string(s.count) + "}";
}

std::string SummaryJson(const TimingSummary& t) {
  return "{\"wpm\": " + Fixed(t.wpm, 1) + ", \"dah_dit_ratio\": " + JsonNumber(t.dahDitRatio, 3) +
         ", \"dit\": " + SpreadJson(t.dit) + ", \"dah\": " + SpreadJson(t.dah) +
         ", \"element_gap\": " + SpreadJson(t.elementGap) +
         ", \"character_gap\": " + SpreadJson(t.characterGap) + ", \"word_gap\": " + SpreadJson(t.wordGap) +
         "}";
}

// The final return covers a value outside the listed enumerators and keeps the function from
// ending without a value.
std::string_view MarkWord(learning::Mark mark) {
  switch (mark) {
    case learning::Mark::kRight: return "right";
    case learning::Mark::kSubstituted: return "substituted";
    case learning::Mark::kSwapped: return "swapped";
    case learning::Mark::kMissed: return "missed";
  }
  return "missed";
}

std::string SpreadText(const Spread& s) {
  // With no samples, the spread prints "none" instead of a mean and deviation.
  if (s.count == 0) return "none";
  return Fixed(s.mean, 2) + " ± " + Fixed(s.sd, 2);
}

void OverallText(std::ostringstream& out, const TimingSummary& t) {
  out << "Speed:          " << Fixed(t.wpm, 1) << " wpm\n";
  // dahDitRatio is absent when no dahs were sent, so the line says so instead of printing a
  // number.
  out << "Dah/dit ratio:  " << (t.dahDitRatio ? Fixed(*t.dahDitRatio, 2) : std::string("no dahs"))
      << " (3 is right)\n";
  out << "In dits:        dits " << SpreadText(t.dit) << ", dahs " << SpreadText(t.dah) << '\n';
  out << "Gaps in dits:   element " << SpreadText(t.elementGap) << " (1), character "
      << SpreadText(t.characterGap) << " (3), word " << SpreadText(t.wordGap) << " (7)\n";
}

// Per symbol sent: how often, how often wrong, and its timing over all its
// places.
struct SymbolRow {
  char symbol = 0;
  int sent = 0;
  int wrong = 0;
  // One value per occurrence that had a measured ratio or element gap; PerSymbolText averages
  // these for the table.
  std::vector<double> ratios;
  std::vector<double> gaps;
};

void PerSymbolText(std::ostringstream& out, const decoding::ExpectedReport& expected) {
  std::vector<SymbolRow> rows;
  for (const decoding::CharacterReport& c : expected.characters) {
    // Linear search, so rows first follow the order of first appearance; the sort below then
    // orders them by the symbol's byte value.
    auto row = std::find_if(rows.begin(), rows.end(), [&](const SymbolRow& r) { return r.symbol == c.sent; });
    if (row == rows.end()) {
      row = rows.insert(rows.end(), SymbolRow{});
      row->symbol = c.sent;
    }
    ++row->sent;
    if (c.mark != learning::Mark::kRight) ++row->wrong;
    if (c.timing && c.timing->dahDitRatio) row->ratios.push_back(*c.timing->dahDitRatio);
    if (c.timing && c.timing->elementGap.count > 0) row->gaps.push_back(c.timing->elementGap.mean);
  }
  std::sort(rows.begin(), rows.end(),
            [](const SymbolRow& a, const SymbolRow& b) { return a.symbol < b.symbol; });
  // An empty list prints a dash padded to the column width, so the rows stay aligned.
  const auto mean = [](const std::vector<double>& v) {
    if (v.empty()) return std::string("    -");
    double sum = 0;
    for (const double x : v) sum += x;
    return Fixed(sum / static_cast<double>(v.size()), 2);
  };
  out << "\nCharacter  sent  wrong  dah/dit  element gap\n";
  for (const SymbolRow& r : rows) {
    std::string name = Shown(r.symbol);
    // Pads the name to at least 9 columns; a longer display form pushes the later columns right on
    // that row only.
    name.resize(std::max<std::size_t>(name.size(), 9), ' ');
    char line[128];
    std::snprintf(line, sizeof line, "%s %5d  %5d  %7s  %11s\n", name.c_str(), r.sent, r.wrong,
                  mean(r.ratios).c_str(), mean(r.gaps).c_str());
    out << line;
  }
}

// Lists the 1-based positions of characters not marked right, under a header printed before the
// first one. The counter is raised before the limit test, so exactly 20 are listed and the
// ellipsis appears only when a 21st exists.
void ErrorsText(std::ostringstream& out, const decoding::ExpectedReport& expected) {
  int shown = 0;
  for (std::size_t i = 0; i < expected.characters.size(); ++i) {
    const decoding::CharacterReport& c = expected.characters[i];
    if (c.mark == learning::Mark::kRight) continue;
    if (shown++ == 0) out << "\nWrong:\n";
    if (shown > 20) {
      out << "  ...\n";
      break;
    }
    out << "  " << (i + 1) << ": " << Shown(c.sent);
    if (c.mark == learning::Mark::kMissed) {
      out << " missed\n";
    } else {
      // Substituted and swapped marks are taken to carry a decoded symbol, which is dereferenced
      // here.
      out << " read as " << Shown(*c.decoded) << (c.mark == learning::Mark::kSwapped ? " (swapped)" : "")
          << '\n';
    }
  }
}

std::optional<std::string> ReadAll(const std::string& name, std::istream& in, std::string& error) {
  // "-" reads all of the given stream, not a file.
  if (name == "-") return std::string(std::istreambuf_iterator<char>(in), {});
  std::ifstream file(name, std::ios::binary);
  if (!file) {
    error = "cannot read " + name + ": " + std::generic_category().message(errno);
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // Reading up to end of file is the normal stop, so only badbit counts as a read failure.
  if (file.bad()) {
    error = "cannot read " + name + ": " + std::generic_category().message(errno);
    return std::nullopt;
  }
  return bytes;
}

// The intended text as symbols; nothing, after the message, when it cannot
// be had or holds no Morse.
std::optional<std::optional<std::string>> ExpectedSymbols(const DecodeOptions& options,
                                                          const core::Tables& tables, std::istream& in,
                                                          std::ostream& err) {
  // The outer optional says whether to go on; an inner empty value means no intended text was
  // asked for, which is not an error.
  std::optional<std::string> raw = options.expect;
  if (!options.expectFile.empty()) {
    std::string error;
    raw = ReadAll(options.expectFile, in, error);
    if (!raw) {
      RefuseUse(err, kCommand, "--expect-file: " + error);
      return std::nullopt;
    }
  }
  if (!raw) return std::optional<std::string>();
  // The text is turned from UTF-8 into CP437 before preparation. Characters with no Morse are
  // dropped and listed as a warning, not refused.
  SendingText prepared = PrepareSendingText(tables, platform::Utf8ToCp437(*raw));
  if (!prepared.leftOut.empty())
    err << "morse-trainer " << kCommand
        << ": left out of the expected text, no Morse for: " << LeftOutList(prepared.leftOut) << '\n';
  // Empty or blank-only symbols count as holding no Morse.
  if (prepared.symbols.find_first_not_of(' ') == std::string::npos) {
    RefuseUse(err, kCommand, "the expected text holds no Morse");
    return std::nullopt;
  }
  return std::optional<std::string>(std::move(prepared.symbols));
}

// Any trouble other than silence is reported as the absence of a steady tone.
std::string TroubleText(decoding::AudioTrouble trouble, const std::string& name) {
  if (trouble == decoding::AudioTrouble::kSilent) return name + " is silent";
  return name + " holds no Morse: no steady tone between 300 and 1200 Hz";
}

int DecodeEvents(const DecodeOptions& options, std::istream& in, decoding::Decoder& decoder,
                 std::ostream& err) {
  std::string error;
  const std::optional<std::string> text = ReadAll(options.events, in, error);
  if (!text) return Fail(err, error);
  const std::string name = options.events == "-" ? "standard input" : options.events;
  const auto events = decoding::ParseKeyEvents(*text, error);
  if (!events) return Fail(err, name + ", " + error);
  decoding::FeedKeyEvents(*events, decoder);
  // A file that parses but holds no key presses still fails, since there is nothing to report on.
  if (decoder.MarkCount() == 0) return Fail(err, name + " holds no key presses");
  return kExitOk;
}

int DecodeAudio(const DecodeOptions& options, std::istream& in, decoding::Decoder& decoder, HeardAudio& heard,
                std::ostream& err) {
  std::unique_ptr<decoding::ToneDecoder> tones;
  // The ToneDecoder needs the sample rate, which only the reader knows, so it is built in the rate
  // callback; the piece callback relies on that call coming first.
  const auto rate = [&](int sampleRate) {
    tones = std::make_unique<decoding::ToneDecoder>(sampleRate, decoder);
  };
  const auto piece = [&](std::span<const float> samples) { tones->Feed(samples); };
  bool read = false;
  std::string name = options.input;
  if (options.input == "-") {
    name = "standard input";
    // Standard input is taken whole into memory, since the reader cannot seek in it.
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    read = platform::ReadAudioBytes(bytes, rate, piece);
  } else {
    std::error_code code;
    // The error_code overload keeps a missing or unreadable path from throwing and gives a plain
    // "no file" message.
    if (!std::filesystem::is_regular_file(options.input, code)) return Fail(err, "no file " + options.input);
    read = platform::ReadAudioPieces(options.input, rate, piece);
  }
  // !tones catches a read that reported success without ever announcing a rate.
  if (!read || !tones) return Fail(err, name + " is not a sound file this program can read");
  // Finish must come before Trouble, so that silence or a missing tone is judged on the whole
  // recording.
  tones->Finish();
  if (tones->Trouble() != decoding::AudioTrouble::kNone)
    return Fail(err, TroubleText(tones->Trouble(), name));
  heard = {tones->PitchHz(), tones->SignalToNoiseDb()};
  return kExitOk;
}

// Prints what the text has gained since `shown` characters, holding back a
// word space until a character follows it; returns the characters shown.
std::size_t ShowMore(std::ostream& out, const std::string& text, std::size_t shown) {
  // find_last_not_of returns npos for blank or empty text, and npos + 1 wraps to 0, so nothing is
  // printed. For example, "AB " with 0 shown prints "AB" and returns 2; later "AB C" prints " C".
  const std::size_t end = text.find_last_not_of(' ') + 1;
  if (end > shown) {
    out << morse::DisplayForm(std::string_view(text).substr(shown, end - shown)) << std::flush;
    shown = end;
  }
  return shown;
}

// Until Ctrl+C or the device goes: the text is printed as it grows.
int DecodeLive(const CaptureOpener& openCapture, decoding::Decoder& decoder, HeardAudio& heard,
               std::ostream& out, std::ostream& err, bool showText) {
  // Stays the message when no opener is given; an opener that fails overwrites it.
  std::string error = "no capture device is available in this build";
  std::unique_ptr<platform::SoundCapture> capture = openCapture ? openCapture(error) : nullptr;
  if (!capture) return Fail(err, error);
  // Made before the loop, so Ctrl+C ends the loop instead of the process, and the final text and
  // report still appear.
  InterruptWatch interrupt;
  decoding::ToneDecoder tones(capture->SampleRate(), decoder);
  err << "morse-trainer " << kCommand << ": listening; Ctrl+C ends\n";
  // One 960-sample buffer is reused for every read.
  std::vector<float> piece(kLivePiece);
  std::size_t shown = 0;
  bool gone = false;
  while (!interrupt.Interrupted()) {
    if (!capture->Read(piece)) {
      gone = true;
      break;
    }
    tones.Feed(piece);
    if (showText) shown = ShowMore(out, decoder.Text(), shown);
  }
  // Flushes what the tone decoder still holds, so the last character reaches the text before it is
  // printed.
  tones.Finish();
  if (showText) {
    ShowMore(out, decoder.Text(), shown);
    out << '\n';
  }
  // A lost device is reported but not treated as a failure; what was heard up to then is still
  // decoded.
  if (gone)
    err << "morse-trainer " << kCommand << ": the capture device went away: " << capture->Error() << '\n';
  heard = {tones.PitchHz(), tones.SignalToNoiseDb()};
  if (decoder.MarkCount() == 0) return Fail(err, "heard no Morse");
  return kExitOk;
}

std::string Problem(const DecodeOptions& options) {
  // Counts the sources given, so none and several are refused alike.
  const int sources =
      (options.input.empty() ? 0 : 1) + (options.events.empty() ? 0 : 1) + (options.live ? 1 : 0);
  if (sources != 1) return "give one of FILE, - (standard input), --events FILE or --live";
  if (options.expect && !options.expectFile.empty())
    return "--expect and --expect-file cannot be used together";
  // Only one of the two inputs can read standard input.
  if (options.input == "-" && options.expectFile == "-")
    return "standard input cannot hold both the sound and the text";
  if (options.events == "-" && options.expectFile == "-")
    return "standard input cannot hold both the key events and the text";
  return {};
}

}  // namespace

std::string ReportText(const DecodeReport& report) {
  std::ostringstream out;
  // Order: sent and decoded text, error count, overall timing, then the per-character table and
  // the wrong list when there is an intended text, then the worst characters.
  if (report.expected) out << "Sent:           " << morse::DisplayForm(report.expected->symbols) << '\n';
  out << "Decoded:        " << morse::DisplayForm(report.text) << '\n';
  if (report.expected) {
    const decoding::ExpectedReport& e = *report.expected;
    out << "Errors:         " << e.errors << " of " << e.sent << " characters";
    if (e.extra > 0) out << " and " << e.extra << " extra";
    out << " (" << Fixed(100 * e.errorRate, 1) << " %)\n";
  }
  OverallText(out, report.overall);
  if (report.expected) {
    PerSymbolText(out, *report.expected);
    ErrorsText(out, *report.expected);
  }
  if (!report.worst.empty()) {
    out << "\nWorst characters:";
    for (const decoding::WorstCharacter& w : report.worst) {
      out << "  " << Shown(w.symbol);
      // A worst character that was never sent has only its timing error, so the counts are left
      // out.
      if (w.sent > 0)
        out << " (" << w.wrong << " of " << w.sent << " wrong, ";
      else
        out << " (";
      out << "off by " << Fixed(w.timingOff, 2) << " dit)";
    }
    out << '\n';
  }
  return out.str();
}

// JSON built by hand with a fixed field order; "expected" is null when no text was given, and the
// error rate is a fraction with four decimals.
std::string ReportJson(const DecodeReport& report, const HeardAudio& audio) {
  std::ostringstream out;
  out << "{\n  \"text\": " << JsonText(morse::DisplayForm(report.text)) << ",\n";
  out << "  \"pitch_hz\": " << JsonNumber(audio.pitchHz, 1) << ",\n";
  out << "  \"snr_db\": " << JsonNumber(audio.signalToNoiseDb, 1) << ",\n";
  out << "  \"overall\": " << SummaryJson(report.overall) << ",\n";
  out << "  \"expected\": ";
  if (!report.expected) {
    out << "null";
  } else {
    const decoding::ExpectedReport& e = *report.expected;
    out << "{\n    \"text\": " << JsonText(morse::DisplayForm(e.symbols)) << ", \"sent\": " << e.sent
        << ", \"errors\": " << e.errors << ", \"extra\": " << e.extra
        << ", \"error_rate\": " << Fixed(e.errorRate, 4) << ",\n    \"characters\": [";
    for (std::size_t i = 0; i < e.characters.size(); ++i) {
      const decoding::CharacterReport& c = e.characters[i];
      // The first element starts a new line and each later one is preceded by a comma, so the
      // array never has a trailing comma.
      out << (i == 0 ? "\n" : ",\n") << "      {\"sent\": " << JsonText(Shown(c.sent))
          << ", \"decoded\": " << (c.decoded ? JsonText(Shown(*c.decoded)) : std::string("null"))
          << ", \"mark\": \"" << MarkWord(c.mark)
          << "\", \"timing\": " << (c.timing ? SummaryJson(*c.timing) : "null") << "}";
    }
    out << "\n    ]\n  }";
  }
  out << ",\n  \"worst\": [";
  for (std::size_t i = 0; i < report.worst.size(); ++i) {
    const decoding::WorstCharacter& w = report.worst[i];
    out << (i == 0 ? "" : ", ") << "{\"symbol\": " << JsonText(Shown(w.symbol)) << ", \"sent\": " << w.sent
        << ", \"wrong\": " << w.wrong << ", \"timing_off\": " << Fixed(w.timingOff, 3) << "}";
  }
  out << "]\n}\n";
  return out.str();
}

int RunDecode(const DecodeOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
              const CaptureOpener& openCapture) {
  // Option conflicts are refused before any input is read.
  if (const std::string problem = Problem(options); !problem.empty())
    return RefuseUse(err, kCommand, problem);
  const core::Tables tables = core::FilledTables();
  // The intended text is read before the source, so a failed --expect-file stops the command
  // without touching the audio.
  const auto expected = ExpectedSymbols(options, tables, in, err);
  if (!expected) return kExitBadUse;
  decoding::Decoder decoder(tables);
  HeardAudio heard;
  int status = kExitOk;
  // Plain mode prints only the decoded text; live plain mode has already printed it while
  // listening, so it is not printed again below.
  const bool plain = !options.json && !*expected;
  if (options.live) {
    status = DecodeLive(openCapture, decoder, heard, out, err, plain);
  } else if (!options.events.empty()) {
    status = DecodeEvents(options, in, decoder, err);
  } else {
    status = DecodeAudio(options, in, decoder, heard, err);
  }
  if (status != kExitOk) return status;
  // A snapshot of the decoder's text and timed parts, which ReportOn compares with the intended
  // symbols.
  const decoding::Decoded decoded{decoder.Text(), decoder.Parts()};
  if (plain) {
    if (!options.live) out << morse::DisplayForm(decoded.text) << '\n';
    return kExitOk;
  }
  const DecodeReport report = decoding::ReportOn(decoded, *expected);
  out << (options.json ? ReportJson(report, heard) : ReportText(report));
  return kExitOk;
}

}  // namespace cli
