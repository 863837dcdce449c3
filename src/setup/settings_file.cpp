#include "setup/settings_file.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/numbers.h"
#include "core/text.h"
#include "platform/text_items.h"

namespace setup {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Splits off the leading numeric fields of a line; the rest of the line,
// without its surrounding blanks, is the text field.
struct LineFields {
  std::vector<std::string> numbers;
  std::string text;
};

LineFields SplitFields(std::string_view line, std::size_t numberCount) {
  LineFields fields;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < numberCount; ++i) {
    while (pos < line.size() && IsSeparator(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !IsSeparator(line[pos])) ++pos;
    fields.numbers.emplace_back(line.substr(start, pos - start));
  }
  while (pos < line.size() && IsSeparator(line[pos])) ++pos;
  std::size_t end = line.size();
  while (end > pos && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
  fields.text = std::string(line.substr(pos, end - pos));
  return fields;
}

// A whole number within [low, high], or nothing when the field is empty,
// not a number or out of range.
std::optional<int> WholeInRange(const std::string& field, int low, int high) {
  if (field.empty()) return std::nullopt;
  const double value = core::Val(field);
  if (!std::isfinite(value) || value < low - 0.5 || value >= high + 0.5) return std::nullopt;
  return static_cast<int>(std::lround(value));
}

void ReadFirstLine(std::string_view line, StoredSettings& stored) {
  const LineFields fields = SplitFields(line, 3);
  const core::Settings defaults;
  stored.settings.wpm = WholeInRange(fields.numbers[0], 5, 40).value_or(defaults.wpm);
  stored.settings.frequency = WholeInRange(fields.numbers[1], 300, 999).value_or(defaults.frequency);
  stored.codeDisplay = WholeInRange(fields.numbers[2], 0, 1).value_or(0);
  const std::string colour = core::Upper(fields.text);
  if (colour == core::ColourText(core::ColourMode::kColour)) {
    stored.settings.colour = core::ColourMode::kColour;
  } else if (colour == core::ColourText(core::ColourMode::kBlackAndWhite)) {
    stored.settings.colour = core::ColourMode::kBlackAndWhite;
  } else {
    stored.settings.colour = defaults.colour;
  }
}

void ReadSecondLine(std::string_view line, StoredSettings& stored) {
  // The stored TimingFactor is read past: it is always derived again.
  const LineFields fields = SplitFields(line, 2);
  const core::Settings defaults;
  stored.settings.calibration = WholeInRange(fields.numbers[0], 100, 300).value_or(defaults.calibration);
  const std::string video = core::Upper(fields.text);
  // The stored "ON " has lost its blank to the trimming of the line.
  if (video == "ON") {
    stored.settings.codeBars = true;
  } else if (video == "OFF") {
    stored.settings.codeBars = false;
  } else {
    // Unreadable: the flag of line 1 decides.
    stored.settings.codeBars = stored.codeDisplay == 1;
  }
  // The two forms of one choice must agree; the text wins.
  stored.codeDisplay = stored.settings.codeBars ? 1 : 0;
}

}  // namespace

std::string FormatSettingsFile(const core::Settings& settings, float timingFactor) {
  // The code bars are stored twice, as line 1's flag and line 2's text.
  std::string text;
  text += core::PlainNumber(settings.wpm) + core::PlainNumber(settings.frequency) +
          core::PlainNumber(settings.codeBars ? 1 : 0) + core::ColourText(settings.colour) + "\r\n";
  text += core::PlainNumber(settings.calibration) + core::PlainNumber(timingFactor) +
          core::VideoText(settings.codeBars) + "\r\n";
  return text;
}

StoredSettings ParseSettingsFile(std::string_view bytes) {
  StoredSettings stored;
  // Only the first two lines are cut out: whatever follows costs nothing.
  const platform::TextLines::Iterator end(bytes, bytes.size());
  platform::TextLines::Iterator line(bytes, 0);
  std::string_view first;
  std::string_view second;
  if (line != end) first = *line++;
  if (line != end) second = *line;
  ReadFirstLine(first, stored);
  ReadSecondLine(second, stored);
  return stored;
}

}  // namespace setup
