/*
 * Renders the copying and the sending statistics on a stream as aligned text tables, CSV or JSON.
 * Every symbol and answer passes through Shown before printing, and CsvField and JsonString escape
 * the cells and strings. Missing values become empty cells, null or a dash. The text report trims
 * trailing blanks from its table lines, lists at most ten confusions and shows only the sixty days
 * ending today.
 */
#include "progress/stats_output.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "morse/copy_check.h"

namespace progress {

namespace {

// Counts today, so the window starts 59 days before it.
constexpr int kDaysShown = 60;
constexpr std::size_t kConfusionsShown = 10;

std::string Fixed(double value, int decimals) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  return text.data();
}

// A fraction with three decimals, empty when nothing was sent: 7 of 8 gives "0.875".
std::string Accuracy(int correct, int sent) {
  return sent == 0 ? std::string() : Fixed(static_cast<double>(correct) / sent, 3);
}

// Widths count bytes and longer text is never cut, so it pushes the next columns right.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The length in bytes of the UTF-8 sequence that starts at text[i], or 0
// when it is not a whole, valid one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // C0 and C1 are left out as lead bytes of overlong forms, and F4 is the highest lead accepted.
  // Each following byte must look like 10xxxxxx, so C3 A9 gives 2 and C3 followed by 41 gives 0.
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::chrono::sys_days DayOf(const std::string& day) {
  int year = 0;
  unsigned month = 0;
  unsigned date = 0;
  std::sscanf(day.c_str(), "%d-%u-%u", &year, &month, &date);  // NOLINT(cert-err34-c): checked by its caller
  return std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                     std::chrono::day(date)};
}

// Writes the zero-padded form that DayOf reads, so comparing the results as strings follows the
// calendar.
std::string DayText(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text.data();
}

std::string JsonNumberOrNull(const std::optional<int>& value) {
  return value ? std::to_string(*value) : std::string("null");
}

// A line as printed: no blanks at its end.
void PutLine(std::ostream& out, std::string line) {
  // For an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line
  // goes.
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

// An empty candidate or confusion prints as null rather than as an empty string.
std::string JsonTextOrNull(const std::string& text) {
  return text.empty() ? std::string("null") : JsonString(text);
}

}  // namespace

std::string Shown(std::string_view symbols) { return morse::DisplayForm(symbols); }

std::string CsvField(std::string_view field) {
  // Quoted only when it holds a comma, quote or line break; inner quotes are doubled, so a"b
  // becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", c);
      out += escape.data();
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = Utf8Length(text, i); length != 0) {
      out.append(text.substr(i, length));
      // Skips the rest of the sequence; the loop's own increment moves past its last byte.
      i += length - 1;
    } else {
      out += "\\ufffd";  // a byte that is no UTF-8 (a name typed in another code page)
    }
  }
  return out + "\"";
}

void WriteCsv(const Statistics& stats, std::ostream& out) {
  out << "symbol,sent,correct,wrong,accuracy,confused_with,median_response_ms\n";
  for (const SymbolSummary& s : stats.symbols) {
    // The median cell stays empty when no response time was recorded.
    out << CsvField(Shown(std::string(1, s.symbol))) << ',' << s.sent << ',' << s.correct << ','
        << s.sent - s.correct << ',' << Accuracy(s.correct, s.sent) << ',' << CsvField(Shown(s.confusedWith))
        << ',' << (s.medianResponseMs ? std::to_string(*s.medianResponseMs) : std::string()) << '\n';
  }
}

void WriteJson(const Statistics& stats, std::ostream& out) {
  out << "{\n  \"sessions\": [";
  // The first item follows a bare newline and each later one a comma and newline. An empty array
  // therefore closes as [] on its own line, while a full one has its closing bracket on a line by
  // itself.
  const char* separator = "\n";
  for (const SessionSummary& s : stats.sessions) {
    out << separator << "    {\"id\": " << s.id << ", \"started\": " << JsonString(s.started)
        << ", \"mode\": " << JsonString(s.mode) << ", \"wpm\": " << s.wpm
        << ", \"candidate\": " << JsonTextOrNull(s.candidate) << ", \"sent\": " << s.sent
        << ", \"correct\": " << s.correct << "}";
    separator = ",\n";
  }
  out << (stats.sessions.empty() ? "],\n" : "\n  ],\n") << "  \"symbols\": [";
  separator = "\n";
  for (const SymbolSummary& s : stats.symbols) {
    out << separator << "    {\"symbol\": " << JsonString(Shown(std::string(1, s.symbol)))
        << ", \"sent\": " << s.sent << ", \"correct\": " << s.correct << ", \"wrong\": " << s.sent - s.correct
        << ", \"accuracy\": " << Accuracy(s.correct, s.sent)
        << ", \"confused_with\": " << JsonTextOrNull(Shown(s.confusedWith))
        << ", \"median_response_ms\": " << JsonNumberOrNull(s.medianResponseMs) << "}";
    separator = ",\n";
  }
  out << (stats.symbols.empty() ? "],\n" : "\n  ],\n") << "  \"confusions\": [";
  separator = "\n";
  for (const Confusion& c : stats.confusions) {
    out << separator << "    {\"sent\": " << JsonString(Shown(std::string(1, c.sent)))
        << ", \"answer\": " << JsonString(Shown(c.answer)) << ", \"count\": " << c.count << "}";
    separator = ",\n";
  }
  out << (stats.confusions.empty() ? "],\n" : "\n  ],\n") << "  \"days\": [";
  separator = "\n";
  for (const DaySummary& d : stats.days) {
    out << separator << "    {\"day\": " << JsonString(d.day) << ", \"sent\": " << d.sent
        << ", \"correct\": " << d.correct << "}";
    separator = ",\n";
  }
  out << (stats.days.empty() ? "]\n" : "\n  ]\n") << "}\n";
}

std::vector<DaySummary> LastDays(const Statistics& stats, const std::string& today) {
  const std::chrono::sys_days last = DayOf(today);
  // Today "2024-03-01" gives the first day "2024-01-02", with the leap day counted.
  const std::string first = DayText(last - std::chrono::days(kDaysShown - 1));
  std::vector<DaySummary> days;
  for (const DaySummary& day : stats.days) {
    // Zero-padded dates compare as strings in calendar order. Days after today are dropped as well
    // as the older ones, and days without practice are not filled in.
    if (day.day >= first && day.day <= today) days.push_back(day);
  }
  return days;
}

void WriteText(const Statistics& stats, const std::string& today, std::ostream& out) {
  out << "Symbol    Sent  Accuracy  Confused with  Median response\n";
  for (const SymbolSummary& s : stats.symbols) {
    // Summaries exist only for symbols sent at least once, since Summarise skips the rest, so the
    // accuracy divides by a nonzero count.
    PutLine(out,
            Padded(Shown(std::string(1, s.symbol)), 6) + RightAligned(std::to_string(s.sent), 8) +
                RightAligned(Fixed(100.0 * s.correct / s.sent, 1) + " %", 10) + "  " +
                Padded(Shown(s.confusedWith), 13) + "  " +
                (s.medianResponseMs ? RightAligned(std::to_string(*s.medianResponseMs) + " ms", 9) : ""));
  }
  out << "\nMost frequent confusions\n";
  if (stats.confusions.empty()) out << "  none\n";
  // Confusions come most frequent first, so this prints the ten largest.
  for (std::size_t i = 0; i < stats.confusions.size() && i < kConfusionsShown; ++i) {
    const Confusion& c = stats.confusions[i];
    out << "  " << Padded(Shown(std::string(1, c.sent)) + " taken for " + Shown(c.answer), 24)
        << RightAligned(std::to_string(c.count), 6) << '\n';
  }
  out << "\nAccuracy per day, the last " << kDaysShown << " days\n";
  const std::vector<DaySummary> days = LastDays(stats, today);
  if (days.empty()) out << "  none\n";
  for (const DaySummary& d : days) {
    // A day can have sessions but no counted symbols; it shows 0.0 % then.
    const double share = d.sent == 0 ? 0 : static_cast<double>(d.correct) / d.sent;
    // The bar has one '#' per 2.5 % of accuracy, rounded: 87.5 % gives 35.
    PutLine(out, "  " + d.day + RightAligned(Fixed(100.0 * share, 1) + " %", 9) +
                     RightAligned(std::to_string(d.sent), 7) + " symbols  " +
                     std::string(static_cast<std::size_t>(std::lround(share * 40)), '#'));
  }
}

namespace {

// Two decimals for CSV cells and three in JSON; a missing value gives an empty cell or null.
std::string DitsOrEmpty(const std::optional<double>& value) {
  return value ? Fixed(*value, 2) : std::string();
}
std::string JsonRealOrNull(const std::optional<double>& value) {
  return value ? Fixed(*value, 3) : std::string("null");
}

}  // namespace

void WriteSendingCsv(const SendingStatistics& stats, std::ostream& out) {
  out << "symbol,keyed,right,wrong,accuracy,dit,dah,element_gap,character_gap,spread,keyed_as\n";
  for (const SendingSymbolSummary& s : stats.symbols) {
    out << CsvField(Shown(std::string(1, s.symbol))) << ',' << s.sent << ',' << s.right << ','
        << s.sent - s.right << ',' << Accuracy(s.right, s.sent) << ',' << DitsOrEmpty(s.dit) << ','
        << DitsOrEmpty(s.dah) << ',' << DitsOrEmpty(s.gap) << ',' << DitsOrEmpty(s.charGap) << ','
        << DitsOrEmpty(s.spread) << ',' << CsvField(Shown(s.keyedAs)) << '\n';
  }
}

// "keyed" carries the count of symbols keyed, which the summaries hold in sent.
void WriteSendingJson(const SendingStatistics& stats, std::ostream& out) {
  out << "{\n  \"sessions\": [";
  const char* separator = "\n";
  for (const SendingSessionSummary& s : stats.sessions) {
    out << separator << "    {\"id\": " << s.id << ", \"started\": " << JsonString(s.started)
        << ", \"wpm\": " << s.wpm << ", \"keyed_wpm\": " << JsonRealOrNull(s.keyedWpm)
        << ", \"source\": " << JsonString(s.source) << ", \"ended\": " << JsonString(s.ended)
        << ", \"keyed\": " << s.sent << ", \"right\": " << s.right << "}";
    separator = ",\n";
  }
  out << (stats.sessions.empty() ? "],\n" : "\n  ],\n") << "  \"symbols\": [";
  separator = "\n";
  for (const SendingSymbolSummary& s : stats.symbols) {
    out << separator << "    {\"symbol\": " << JsonString(Shown(std::string(1, s.symbol)))
        << ", \"keyed\": " << s.sent << ", \"right\": " << s.right << ", \"wrong\": " << s.sent - s.right
        << ", \"accuracy\": " << Accuracy(s.right, s.sent) << ", \"dit\": " << JsonRealOrNull(s.dit)
        << ", \"dah\": " << JsonRealOrNull(s.dah) << ", \"element_gap\": " << JsonRealOrNull(s.gap)
        << ", \"character_gap\": " << JsonRealOrNull(s.charGap)
        << ", \"spread\": " << JsonRealOrNull(s.spread)
        << ", \"keyed_as\": " << JsonTextOrNull(Shown(s.keyedAs)) << "}";
    separator = ",\n";
  }
  out << (stats.symbols.empty() ? "]\n" : "\n  ]\n") << "}\n";
}

void WriteSendingText(const SendingStatistics& stats, std::ostream& out) {
  int sent = 0;
  int right = 0;
  for (const SendingSessionSummary& s : stats.sessions) {
    sent += s.sent;
    right += s.right;
  }
  out << "Sending practice: " << stats.sessions.size()
      << (stats.sessions.size() == 1 ? " session, " : " sessions, ") << sent << " symbols keyed";
  // The share is printed only when something was keyed: 45 of 50 gives ", 90.0 % right".
  if (sent > 0) out << ", " << Fixed(100.0 * right / sent, 1) << " % right";
  out << "\nTiming in dits; the aim: dit 1, dah 3, element gap 1, character gap 3\n\n";
  out << "Symbol   Keyed  Accuracy   Dit   Dah   Gap  Char gap  Spread  Keyed as\n";
  // A dash marks a figure the symbol never had.
  const auto dits = [](const std::optional<double>& value, std::size_t width) {
    return RightAligned(value ? Fixed(*value, 2) : std::string("-"), width);
  };
  for (const SendingSymbolSummary& s : stats.symbols) {
    PutLine(out, Padded(Shown(std::string(1, s.symbol)), 6) + RightAligned(std::to_string(s.sent), 8) +
                     RightAligned(Fixed(100.0 * s.right / s.sent, 1) + " %", 10) + dits(s.dit, 6) +
                     dits(s.dah, 6) + dits(s.gap, 6) + dits(s.charGap, 10) + dits(s.spread, 8) + "  " +
                     Shown(s.keyedAs));
  }
  out << "\nSessions\n";
  if (stats.sessions.empty()) out << "  none\n";
  for (const SendingSessionSummary& s : stats.sessions) {
    // Empty when no keyed speed was measured, then padded so the source column still lines up.
    const std::string keyedAt = s.keyedWpm ? "keyed at " + Fixed(*s.keyedWpm, 1) + " wpm" : "";
    PutLine(out, "  " + s.started + RightAligned(std::to_string(s.wpm), 4) + " wpm  " + Padded(keyedAt, 20) +
                     Padded(s.source, 10) + RightAligned(std::to_string(s.right), 4) + " of " +
                     Padded(std::to_string(s.sent), 5) + s.ended);
  }
}

}  // namespace progress
