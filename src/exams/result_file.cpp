// Result files (*.MRR): one line of eight comma-separated fields,
//
//   "candidate","examiner","MM-DD-YYYY","HH:MM:SS",wpm,seconds,"test text","answer" CR LF
//
// Texts are written between double quotes and numbers bare. A quoted text may
// hold commas and any code-page-437 byte as it is. Only the bytes that would
// break the line are written as a two-byte escape:
//
//   \q  a double quote      \r  CR      \n  LF      \\  the backslash itself
//
// so a record without such bytes is the plain line above, byte for byte.
// Reading is lenient with files written by older versions: a raw CR or LF
// inside quotes is kept as text, and a backslash followed by anything else
// is kept as it stands.

#include "exams/result_file.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/error_trap.h"
#include "core/numbers.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "platform/errors.h"
#include "ui/entry_field.h"

namespace exams {
namespace {

constexpr char kQuote = '"';
constexpr char kEscape = '\\';
constexpr std::string_view kExtension = ".MRR";
constexpr std::string_view kUnknown = "Unknown";
// A file of this size or less does not count as a saved result (an earlier
// attempt may have left it empty), so it is replaced without asking.
constexpr std::uintmax_t kExistingFileBytes = 10;
constexpr int kNewNameLength = 8;

// The name with one ".MRR", all upper case.
std::string WithExtension(const std::string& name) {
  std::string upper = core::Upper(name);
  const bool hasExtension =
      upper.size() >= kExtension.size() &&
      upper.compare(upper.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
  return hasExtension ? upper : upper + std::string(kExtension);
}

void AppendQuoted(std::string& out, const std::string& text) {
  out.push_back(kQuote);
  for (char c : text) {
    switch (c) {
      case kQuote: out += "\\q"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case kEscape: out += "\\\\"; break;
      default: out.push_back(c);
    }
  }
  out.push_back(kQuote);
}

// The byte an escape stands for, or 0 when code is not an escape code.
char Unescaped(char code) {
  switch (code) {
    case 'q': return kQuote;
    case 'r': return '\r';
    case 'n': return '\n';
    case kEscape: return kEscape;
    default: return 0;
  }
}

// Reads the fields of one record line in turn.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ >= bytes_.size() || lineEnded_; }

  // A text field: quoted (escapes undone) or, in a hand-made file, bare up to
  // the next comma or line end.
  std::string Text() {
    SkipBlanks();
    if (pos_ < bytes_.size() && bytes_[pos_] == kQuote) return Quoted();
    return Bare();
  }

  double Number() {
    SkipBlanks();
    if (pos_ < bytes_.size() && bytes_[pos_] == kQuote) return core::Val(Quoted());
    return core::Val(Bare());
  }

 private:
  void SkipBlanks() {
    while (pos_ < bytes_.size() && bytes_[pos_] == ' ') ++pos_;
  }

  std::string Quoted() {
    std::string text;
    ++pos_;  // the opening quote
    while (pos_ < bytes_.size() && bytes_[pos_] != kQuote) {
      const char c = bytes_[pos_++];
      if (c == kEscape && pos_ < bytes_.size()) {
        const char code = bytes_[pos_];
        const char plain = Unescaped(code);
        if (plain != 0) {
          text.push_back(plain);
          ++pos_;
          continue;
        }
      }
      text.push_back(c);
    }
    if (pos_ < bytes_.size()) ++pos_;  // the closing quote
    Bare();                            // anything up to the separator is dropped
    return text;
  }

  // Up to the next comma (consumed) or the line end.
  std::string Bare() {
    std::string text;
    while (pos_ < bytes_.size()) {
      const char c = bytes_[pos_];
      if (c == ',') {
        ++pos_;
        return text;
      }
      if (c == '\r' || c == '\n') {
        lineEnded_ = true;
        return text;
      }
      text.push_back(c);
      ++pos_;
    }
    return text;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool lineEnded_ = false;
};

int WholeNumber(double value) { return static_cast<int>(std::lround(std::clamp(value, -32768.0, 32767.0))); }

void FillDefaults(core::App& app, ResultRecord& record) {
  if (record.candidate.empty()) record.candidate = kUnknown;
  if (record.examiner.empty()) record.examiner = kUnknown;
  if (record.date.empty()) record.date = app.clock.DateText();
  if (record.time.empty()) record.time = app.clock.TimeText();
  if (record.seconds == 0) record.seconds = 1;
  if (record.testText.empty()) record.testText = kUnknown;
}

// Whether the name can be written: no file of that name holds a saved result.
// A failure to look is named and may be retried; given up, the name counts
// as taken, so that the user is asked for another one, unless the folder
// itself has gone: then nothing (no name in it would do).
std::optional<bool> NameIsFree(core::App& app, const std::string& name) {
  for (;;) {
    const platform::Result<std::uintmax_t> length = app.files.FileLength(name);
    if (length.error == platform::ErrorNumber::kFileNotFound) return true;
    if (length.Ok()) return length.value <= kExistingFileBytes;
    if (core::SaveErrorTrap(app, length.error).action == core::TrapAction::kContinue) {
      if (!app.files.FolderPresent()) return std::nullopt;
      return false;
    }
  }
}

// The name typed; nothing on Esc.
std::optional<std::string> AskForNewName(core::App& app, const std::string& name) {
  app.screen.SetColour(platform::Colour::kYellow, platform::Colour::kLightCyan);
  app.screen.Locate(12, 30);
  app.screen.Print(name + " exists: new name please");
  return ui::ReadPassword(app.screen, app.keyboard, app.colours.screenBack, {14, 24}, ui::EntryMode::kMixed,
                          kNewNameLength);
}

// Results are for the candidate and the examiners: owner-only, like the
// examiner file. A failure is offered a retry and never ends the program,
// since the answer would go with it.
bool WriteRecord(core::App& app, const std::string& fileName, const ResultRecord& record) {
  const std::string bytes = EncodeResultRecord(record);
  constexpr auto kOwnerOnly = platform::FileSystem::Sharing::kOwnerOnly;
  return core::TrappedSave(app, [&] { return app.files.WriteFile(fileName, bytes, kOwnerOnly); }).done;
}

}  // namespace

std::string EncodeResultRecord(const ResultRecord& record) {
  std::string out;
  AppendQuoted(out, record.candidate);
  out.push_back(',');
  AppendQuoted(out, record.examiner);
  out.push_back(',');
  AppendQuoted(out, record.date);
  out.push_back(',');
  AppendQuoted(out, record.time);
  out.push_back(',');
  out += core::BareNumber(record.wpm);
  out.push_back(',');
  out += core::BareNumber(static_cast<double>(record.seconds));
  out.push_back(',');
  AppendQuoted(out, record.testText);
  out.push_back(',');
  AppendQuoted(out, record.answer);
  out += "\r\n";
  return out;
}

std::optional<ResultRecord> DecodeResultRecord(const std::string& bytes) {
  FieldReader reader(bytes);
  ResultRecord read;
  std::string* texts[] = {&read.candidate, &read.examiner, &read.date, &read.time};
  for (std::string* text : texts) {
    if (reader.AtEnd()) return std::nullopt;
    *text = reader.Text();
  }
  if (reader.AtEnd()) return std::nullopt;
  read.wpm = WholeNumber(reader.Number());
  if (reader.AtEnd()) return std::nullopt;
  read.seconds = static_cast<float>(reader.Number());
  if (reader.AtEnd()) return std::nullopt;
  read.testText = reader.Text();
  if (reader.AtEnd()) return std::nullopt;
  read.answer = reader.Text();
  return read;
}

namespace {

// The name to write under, after the exists question as often as needed;
// nothing when nothing is to be written.
std::optional<std::string> FreeName(core::App& app, std::string name) {
  for (;;) {
    name = WithExtension(name);
    if (name == kExtension) return std::nullopt;
    const std::optional<bool> free = NameIsFree(app, name);
    if (!free) return std::nullopt;
    if (*free) return name;
    const std::optional<std::string> typed = AskForNewName(app, name);
    if (!typed) return std::nullopt;
    name = *typed;
  }
}

}  // namespace

std::optional<std::string> SaveResultFile(core::App& app, const std::string& fileName, ResultRecord record) {
  const std::optional<std::string> name = FreeName(app, fileName);
  core::SetNormalColours(app);
  if (!name) return std::nullopt;
  FillDefaults(app, record);
  // A result that could not be written must not be reported as saved.
  if (!WriteRecord(app, *name, record)) return std::nullopt;
  return name;
}

core::Outcome<ResultRecord> ReadResultFile(core::App& app, const std::string& fileName) {
  const core::Outcome<std::string> bytes = core::ReadWholeFile(app, fileName);
  if (!bytes.value) return {std::nullopt, bytes.failure};
  std::optional<ResultRecord> record = DecodeResultRecord(*bytes.value);
  // A file that ends before its eighth field reads past its end.
  if (!record) return {std::nullopt, core::ErrorTrap(app, platform::ErrorNumber::kInputPastEnd).failure};
  return {std::move(record), core::ErrorState::kNone};
}

std::optional<ResultRecord> CompleteResultFile(core::App& app, const std::string& fileName,
                                               const std::string& sentText, float seconds) {
  std::optional<ResultRecord> saved = ReadResultFile(app, fileName).value;
  if (!saved) return std::nullopt;
  if (saved->examiner.empty()) saved->examiner = app.examinerName;
  saved->wpm = app.settings.wpm;
  saved->seconds = seconds;
  saved->testText = sentText;
  WriteRecord(app, fileName, *saved);
  return saved;
}

}  // namespace exams
