#pragma once
// A one-page chart of the statistics for a teacher to print: accuracy per
// day over the last 60 days and accuracy per symbol.

#include <filesystem>
#include <optional>
#include <string>

#include "progress/statistics.h"

namespace progress {

enum class PlotFormat { kPng, kSvg, kPdf };

// The format a file name's extension asks for (in any case); none for
// another.
std::optional<PlotFormat> PlotFormatOf(const std::filesystem::path& file);

// Draws the page; false with why when the file could not be written.
bool WritePlot(const Statistics& stats, const std::string& today, const std::filesystem::path& file,
               std::string& why);

}  // namespace progress
