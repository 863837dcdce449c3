#pragma once
// The statistics as the stats command prints them: plain text, CSV, JSON.

#include <ostream>
#include <string>
#include <string_view>

#include "progress/sending_store.h"
#include "progress/statistics.h"

namespace progress {

// The display form of a symbol or an answer: "[AR]" for a prosign.
std::string Shown(std::string_view symbols);

// One CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(std::string_view field);
// One JSON string, quotes included.
std::string JsonString(std::string_view text);

void WriteCsv(const Statistics& stats, std::ostream& out);
void WriteJson(const Statistics& stats, std::ostream& out);
// today is "YYYY-MM-DD": the days shown are the 60 that end on it.
void WriteText(const Statistics& stats, const std::string& today, std::ostream& out);

// The sending drill's statistics, for `--mode send`.
void WriteSendingCsv(const SendingStatistics& stats, std::ostream& out);
void WriteSendingJson(const SendingStatistics& stats, std::ostream& out);
void WriteSendingText(const SendingStatistics& stats, std::ostream& out);

// The days of the 60 that end on today, in order, each with what it holds.
std::vector<DaySummary> LastDays(const Statistics& stats, const std::string& today);

}  // namespace progress
