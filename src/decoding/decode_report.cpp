#include "decoding/decode_report.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace decoding {

namespace {

class Accumulator {
 public:
  void Add(double x) {
    sum_ += x;
    squares_ += x * x;
    ++count_;
  }
  Spread Get() const {
    Spread s;
    s.count = count_;
    if (count_ == 0) return s;
    s.mean = sum_ / count_;
    s.sd = count_ > 1 ? std::sqrt(std::max(0.0, (squares_ - sum_ * s.mean) / (count_ - 1))) : 0;
    return s;
  }

 private:
  double sum_ = 0;
  double squares_ = 0;
  int count_ = 0;
};

// How far a character's elements and inner gaps fall from their targets,
// on average, in dits.
double TimingOff(const std::vector<TimedPart>& parts) {
  double off = 0;
  int count = 0;
  for (const TimedPart& p : parts) {
    double target = 0;
    if (p.part == Part::kDit) target = 1;
    if (p.part == Part::kDah) target = kTargetDah;
    if (p.part == Part::kElementGap) target = kTargetElementGap;
    if (target == 0) continue;
    off += std::abs(p.Dits() - target);
    ++count;
  }
  return count > 0 ? off / count : 0;
}

// The parts of each decoded character, by its place in the text.
std::vector<std::vector<TimedPart>> PartsByCharacter(const Decoded& decoded) {
  std::vector<std::vector<TimedPart>> by(decoded.text.size());
  for (const TimedPart& p : decoded.parts) {
    if (p.character < by.size()) by[p.character].push_back(p);
  }
  return by;
}

// Where each aligned symbol's copy stands in the decoded text: the copies
// of the alignment come in the text's order, so each is the next of its
// kind. None for a missed symbol.
std::vector<std::optional<std::size_t>> PlacesOf(const learning::Alignment& alignment,
                                                 std::string_view text) {
  std::vector<std::optional<std::size_t>> places;
  std::size_t next = 0;
  for (const learning::AlignedSymbol& s : alignment.symbols) {
    std::optional<std::size_t> place;
    if (s.copied) {
      const std::size_t found = text.find(*s.copied, next);
      if (found != std::string_view::npos) {
        place = found;
        next = found + 1;
      }
    }
    places.push_back(place);
  }
  return places;
}

struct Tally {
  int sent = 0;
  int wrong = 0;
  double off = 0;
  int timed = 0;
};

std::vector<WorstCharacter> Worst(const std::map<char, Tally>& tallies) {
  std::vector<WorstCharacter> worst;
  for (const auto& [symbol, t] : tallies)
    worst.push_back({symbol, t.sent, t.wrong, t.timed > 0 ? t.off / t.timed : 0});
  // The most often wrong first, then the furthest from the targets.
  std::sort(worst.begin(), worst.end(), [](const WorstCharacter& a, const WorstCharacter& b) {
    const double ra = a.sent > 0 ? static_cast<double>(a.wrong) / a.sent : 0;
    const double rb = b.sent > 0 ? static_cast<double>(b.wrong) / b.sent : 0;
    if (ra != rb) return ra > rb;
    if (a.timingOff != b.timingOff) return a.timingOff > b.timingOff;
    return a.symbol < b.symbol;
  });
  if (worst.size() > kWorstShown) worst.resize(kWorstShown);
  return worst;
}

ExpectedReport Compare(const Decoded& decoded, const std::vector<std::vector<TimedPart>>& byCharacter,
                       const std::string& expected, std::map<char, Tally>& tallies) {
  ExpectedReport report;
  report.symbols = expected;
  const learning::Alignment alignment = learning::AlignCopy(expected, decoded.text);
  const std::vector<std::optional<std::size_t>> places = PlacesOf(alignment, decoded.text);
  for (std::size_t i = 0; i < alignment.symbols.size(); ++i) {
    const learning::AlignedSymbol& s = alignment.symbols[i];
    CharacterReport c{s.sent, s.copied, s.mark, std::nullopt};
    Tally& tally = tallies[s.sent];
    ++tally.sent;
    if (!s.Right()) {
      ++report.errors;
      ++tally.wrong;
    }
    if (places[i]) {
      const std::vector<TimedPart>& parts = byCharacter[*places[i]];
      c.timing = SummaryOf(parts);
      tally.off += TimingOff(parts);
      ++tally.timed;
    }
    report.characters.push_back(std::move(c));
  }
  report.sent = static_cast<int>(alignment.symbols.size());
  report.extra = static_cast<int>(alignment.extra.size());
  report.errorRate = report.sent > 0 ? static_cast<double>(report.errors + report.extra) / report.sent : 0;
  return report;
}

// The mean over the characters that have both of their dahs over their
// dits: within one character both are measured in the same dit, so the
// ratio is the fist's even while the tracked dit is still settling. Without
// such a character, the dahs over the dits, each in its own dit.
std::optional<double> DahDitRatio(const std::vector<TimedPart>& parts, const TimingSummary& summary) {
  std::map<std::size_t, std::pair<Accumulator, Accumulator>> byCharacter;
  for (const TimedPart& p : parts) {
    if (p.part == Part::kDit) byCharacter[p.character].first.Add(p.ms);
    if (p.part == Part::kDah) byCharacter[p.character].second.Add(p.ms);
  }
  Accumulator ratios;
  for (const auto& [character, marks] : byCharacter) {
    const Spread dits = marks.first.Get();
    const Spread dahs = marks.second.Get();
    if (dits.count > 0 && dahs.count > 0 && dits.mean > 0) ratios.Add(dahs.mean / dits.mean);
  }
  if (ratios.Get().count > 0) return ratios.Get().mean;
  if (summary.dit.count > 0 && summary.dah.count > 0 && summary.dit.mean > 0)
    return summary.dah.mean / summary.dit.mean;
  return std::nullopt;
}

}  // namespace

TimingSummary SummaryOf(const std::vector<TimedPart>& parts) {
  Accumulator dit;
  Accumulator dah;
  Accumulator element;
  Accumulator character;
  Accumulator word;
  Accumulator ditMs;
  for (const TimedPart& p : parts) {
    switch (p.part) {
      case Part::kDit: dit.Add(p.Dits()); break;
      case Part::kDah: dah.Add(p.Dits()); break;
      case Part::kElementGap: element.Add(p.Dits()); break;
      case Part::kCharacterGap: character.Add(p.Dits()); break;
      case Part::kWordGap: word.Add(p.Dits()); break;
    }
    if (p.IsMark()) ditMs.Add(p.ditMs);
  }
  TimingSummary summary;
  summary.dit = dit.Get();
  summary.dah = dah.Get();
  summary.elementGap = element.Get();
  summary.characterGap = character.Get();
  summary.wordGap = word.Get();
  const Spread tracked = ditMs.Get();
  summary.wpm = tracked.count > 0 ? WpmOf(tracked.mean) : 0;
  summary.dahDitRatio = DahDitRatio(parts, summary);
  return summary;
}

DecodeReport ReportOn(const Decoded& decoded, const std::optional<std::string>& expected) {
  DecodeReport report;
  report.text = decoded.text;
  report.overall = SummaryOf(decoded.parts);
  const std::vector<std::vector<TimedPart>> byCharacter = PartsByCharacter(decoded);
  std::map<char, Tally> tallies;
  if (expected) {
    report.expected = Compare(decoded, byCharacter, *expected, tallies);
  } else {
    for (std::size_t i = 0; i < decoded.text.size(); ++i) {
      if (decoded.text[i] == ' ') continue;
      Tally& tally = tallies[decoded.text[i]];
      tally.off += TimingOff(byCharacter[i]);
      ++tally.timed;
    }
  }
  report.worst = Worst(tallies);
  return report;
}

}  // namespace decoding
