/*
 * Turns the student's key contacts into a decoded line and judges it. SendingDrillModel passes
 * each contact or clock tick through the keyer, and Take turns the resulting edges into mark and
 * space lengths for the decoder, keeping whether the key is down and when it last went down or up.
 * Over watches the silence after the last mark to decide when the line is finished, and Finish
 * closes any held mark and builds the report. TimingBars, AlignmentOf and SessionOf then turn that
 * result into screen rows and a stored session, walking the intended text's non-space characters
 * in step with the report's per-character entries.
 */
#include "learn/sending_drill_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "learning/koch.h"

namespace learn {
namespace {

constexpr char kFullBlock = static_cast<char>(219);
constexpr char kTargetMark = static_cast<char>(179);  // │
constexpr char kPlusMinus = static_cast<char>(241);   // ±, as the code page draws it

std::string Fixed(double value, int decimals) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

// Spaces are not counted, so Over compares how much was keyed with how much was asked, whatever
// the word gaps.
std::size_t SymbolCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c != ' '; }));
}

// A mean needs one sample, but a spread needs two; with fewer, the value is left empty rather than
// stored as a number.
std::optional<double> MeanOrNone(const decoding::Spread& spread) {
  return spread.count > 0 ? std::optional<double>(spread.mean) : std::nullopt;
}
std::optional<double> SpreadOrNone(const decoding::Spread& spread) {
  return spread.count > 1 ? std::optional<double>(spread.sd) : std::nullopt;
}

}  // namespace

SendingDrillModel::SendingDrillModel(const core::Tables& tables, std::string intended,
                                     const keying::KeyerSettings& keyer)
    : intended_(std::move(intended)), keyer_(keyer), decoder_(tables) {}

std::vector<keying::KeyEdge> SendingDrillModel::Contact(const platform::ContactEvent& event) {
  std::vector<keying::KeyEdge> edges = keyer_.Contact(event);
  Take(edges);
  return edges;
}

std::vector<keying::KeyEdge> SendingDrillModel::Advance(Seconds now) {
  std::vector<keying::KeyEdge> edges = keyer_.Advance(now);
  Take(edges);
  // The decoder hears of a silence as it goes on, so a character appears
  // on the screen as soon as its gap says it is complete.
  if (!down_ && marks_ > 0 && now > upAt_) decoder_.Idle(now - upAt_);
  return edges;
}

// An edge that repeats the current key state is skipped, so a duplicate down or up adds no mark or
// space. A space goes to the decoder only after the first mark, so the wait before the line starts
// is never measured. Lengths are clamped at zero in case an edge arrives stamped earlier than the
// last one.
void SendingDrillModel::Take(const std::vector<keying::KeyEdge>& edges) {
  for (const keying::KeyEdge& edge : edges) {
    if (edge.down == down_) continue;
    down_ = edge.down;
    if (edge.down) {
      if (marks_ > 0) decoder_.Space(std::max(Seconds(0), edge.at - upAt_));
      downAt_ = edge.at;
    } else {
      decoder_.Mark(std::max(Seconds(0), edge.at - downAt_));
      upAt_ = edge.at;
      ++marks_;
    }
  }
}

// The decoder's own dit estimate, once it has one, wins over the keyer's set speed, so the end of
// the line follows the pace actually keyed.
double SendingDrillModel::DitSeconds() const {
  if (const std::optional<double> ms = decoder_.DitMs()) return *ms / 1000;
  return keyer_.Settings().dit.count();
}

// Nothing is over before the first mark or while the key is down. With a 0.06 s dit, once as many
// symbols are decoded as were asked for, the line ends after kEndDits × 0.06 s of silence; short
// of that, it waits the longer of kGiveUpSeconds and kGiveUpDits × 0.06 s.
bool SendingDrillModel::Over(Seconds now) const {
  if (marks_ == 0 || down_) return false;
  const double up = (now - upAt_).count();
  const double dit = DitSeconds();
  if (SymbolCount(Decoded()) >= SymbolCount(intended_) && up >= kEndDits * dit) return true;
  return up >= std::max(kGiveUpSeconds, kGiveUpDits * dit);
}

SendingResult SendingDrillModel::Finish() {
  // A key still held is let up one set dit after it went down, so its last element is decoded
  // rather than lost.
  if (down_) Take({{false, downAt_ + Seconds(keyer_.Settings().dit)}});  // a key still held ends here
  decoder_.Finish();
  SendingResult result;
  result.intended = intended_;
  result.decoded = decoder_.Text();
  result.report = decoding::ReportOn({decoder_.Text(), decoder_.Parts()}, intended_);
  const decoding::TimingSummary& overall = result.report.overall;
  // Each row pairs the measured spread with its target in dits; a dit's target is one dit.
  result.timing = {
      {"Dit", 1, overall.dit},
      {"Dah", decoding::kTargetDah, overall.dah},
      {"Element gap", decoding::kTargetElementGap, overall.elementGap},
      {"Character gap", decoding::kTargetCharacterGap, overall.characterGap},
      {"Word gap", decoding::kTargetWordGap, overall.wordGap},
  };
  return result;
}

// Label and figures are padded to fixed widths so every bar starts in the same column. Columns are
// clamped to 0..width, so a mean past the scale fills the whole bar, and the target mark is held
// to the last cell so it always lands inside the string.
std::vector<std::string> TimingBars(const std::vector<TimingRow>& rows, int width) {
  std::vector<std::string> lines;
  const double columnsPerDit = width / kBarDits;
  const auto column = [&](double dits) {
    return std::clamp(static_cast<int>(std::lround(dits * columnsPerDit)), 0, width);
  };
  for (const TimingRow& row : rows) {
    std::string line(row.label);
    line.resize(14, ' ');
    if (row.measured.count == 0) {
      lines.push_back(line + "  none keyed");
      continue;
    }
    std::string figures = Fixed(row.measured.mean, 2);
    if (row.measured.count > 1) figures += " " + std::string(1, kPlusMinus) + Fixed(row.measured.sd, 2);
    figures.resize(12, ' ');
    std::string bar(static_cast<std::size_t>(width), ' ');
    std::fill(bar.begin(), bar.begin() + column(row.measured.mean), kFullBlock);
    // The target sits just after its own column's worth of bar: a bar that
    // reaches it exactly ends at the marker.
    bar[static_cast<std::size_t>(std::min(column(row.target), width - 1))] = kTargetMark;
    line += figures + bar;
    lines.push_back(line);
  }
  return lines;
}

// Each column is padded to the wider of the sent and keyed display. If the sent character shows as
// 1 char and the keyed one as 3, both take 3 columns and three carets mark it. A character with no
// decode shows "-". The walk stops when the report's characters run out.
AlignmentLines AlignmentOf(const SendingResult& result) {
  AlignmentLines lines;
  if (!result.report.expected) return lines;
  const std::vector<decoding::CharacterReport>& characters = result.report.expected->characters;
  std::size_t next = 0;
  for (const char c : result.intended) {
    if (c == ' ') {
      lines.intended += ' ';
      lines.keyed += ' ';
      lines.marks += ' ';
      continue;
    }
    if (next >= characters.size()) break;
    const decoding::CharacterReport& character = characters[next++];
    const std::string sent = learning::SymbolDisplay(character.sent);
    const std::string keyed = character.decoded ? learning::SymbolDisplay(*character.decoded) : "-";
    const std::size_t width = std::max(sent.size(), keyed.size());
    lines.intended += sent + std::string(width - sent.size(), ' ');
    lines.keyed += keyed + std::string(width - keyed.size(), ' ');
    lines.marks += std::string(width, character.mark == learning::Mark::kRight ? ' ' : '^');
  }
  return lines;
}

// A symbol's position indexes the intended text with its spaces, while its report entry is counted
// without them. ditMs is kDitMsAtOneWpm divided by the character's keyed wpm, and it is set only
// when that wpm is positive.
progress::SendingSession SessionOf(const SendingResult& result, const std::string& started, int wpm,
                                   const std::string& source, const std::string& ended) {
  progress::SendingSession session;
  session.started = started;
  session.wpm = wpm;
  if (result.report.overall.wpm > 0) session.keyedWpm = result.report.overall.wpm;
  session.source = source;
  session.intended = result.intended;
  session.keyed = result.decoded;
  session.ended = ended;
  if (!result.report.expected) return session;
  const std::vector<decoding::CharacterReport>& characters = result.report.expected->characters;
  std::size_t next = 0;
  for (std::size_t position = 0; position < result.intended.size() && next < characters.size(); ++position) {
    if (result.intended[position] == ' ') continue;
    const decoding::CharacterReport& character = characters[next++];
    progress::SentSymbol symbol;
    symbol.position = static_cast<int>(position);
    symbol.intended = character.sent;
    if (character.decoded) symbol.keyed = std::string(1, *character.decoded);
    symbol.right = character.mark == learning::Mark::kRight;
    if (character.timing) {
      const decoding::TimingSummary& t = *character.timing;
      if (t.wpm > 0) symbol.ditMs = decoding::kDitMsAtOneWpm / t.wpm;
      symbol.dit = {MeanOrNone(t.dit), SpreadOrNone(t.dit)};
      symbol.dah = {MeanOrNone(t.dah), SpreadOrNone(t.dah)};
      symbol.gap = {MeanOrNone(t.elementGap), SpreadOrNone(t.elementGap)};
      symbol.charGap = MeanOrNone(t.characterGap);
    }
    session.symbols.push_back(std::move(symbol));
  }
  return session;
}

}  // namespace learn
