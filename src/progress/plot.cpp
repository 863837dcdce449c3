/*
 * Draws one A4 page of progress statistics with Cairo and writes it as PNG, SVG or PDF, the format
 * chosen by the file's extension. WritePlot makes the surface; DrawPage paints a white page with a
 * title and totals, then DrawDays and DrawSymbols each call DrawAxes and draw one DrawBar per
 * entry inside their Chart rectangle. SVG and PDF surfaces write to the file themselves, while the
 * PNG is drawn on an image in memory and saved afterwards.
 */
#include "progress/plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "progress/stats_output.h"

namespace progress {

namespace {

// An A4 page in points; a PNG is drawn at twice that (144 dpi).
constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
// The PNG image is 1190 by 1684 pixels, the 595 by 842 points doubled.
constexpr double kPngScale = 2;
constexpr double kMargin = 50;

// A chart's area in page points; y grows downward, so top is the 100 % line and top + height the 0
// % line.
struct Chart {
  double left;
  double top;
  double width;
  double height;
};

void Text(cairo_t* cr, double x, double y, const std::string& text, double size) {
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// The frame, the 0, 50 and 100 % lines and their labels.
void DrawAxes(cairo_t* cr, const Chart& chart, const std::string& title) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, chart.left, chart.top - 12, title, 13);
  cairo_set_line_width(cr, 0.5);
  for (const int percent : {0, 50, 100}) {
    // With top 130 and height 240, the 50 % line lies at 130 + 240 * 0.5 = 250.
    const double y = chart.top + chart.height * (1 - percent / 100.0);
    // The 0 % line is black as the chart's base; the 50 and 100 % lines are light grey.
    cairo_set_source_rgb(cr, percent == 0 ? 0 : 0.7, percent == 0 ? 0 : 0.7, percent == 0 ? 0 : 0.7);
    cairo_move_to(cr, chart.left, y);
    cairo_line_to(cr, chart.left + chart.width, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, chart.left - 30, y + 3, std::to_string(percent) + " %", 8);
  }
}

void DrawBar(cairo_t* cr, const Chart& chart, double x, double width, double share) {
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.75);
  // share runs from 0 to 1 and the bar grows up from the base line: 0.75 in a 240-point chart is
  // 180 points tall and starts 60 below the top.
  cairo_rectangle(cr, x, chart.top + chart.height * (1 - share), width, chart.height * share);
  cairo_fill(cr);
}

void DrawDays(cairo_t* cr, const Chart& chart, const Statistics& stats, const std::string& today) {
  DrawAxes(cr, chart, "Accuracy per day, the last 60 days to " + today);
  const std::vector<DaySummary> days = LastDays(stats, today);
  if (days.empty()) {
    Text(cr, chart.left + 10, chart.top + chart.height / 2, "No practice recorded in these days.", 10);
    return;
  }
  // Each day gets an equal slot and its bar the middle 70 % of it; 60 days across the 485-point
  // chart give slots of about 8.1 points.
  const double slot = chart.width / static_cast<double>(days.size());
  for (std::size_t i = 0; i < days.size(); ++i) {
    const DaySummary& day = days[i];
    // A day with nothing sent draws an empty bar instead of dividing by zero.
    const double share = day.sent == 0 ? 0 : static_cast<double>(day.correct) / day.sent;
    const double x = chart.left + slot * static_cast<double>(i);
    DrawBar(cr, chart, x + slot * 0.15, slot * 0.7, share);
    // Saving and restoring the state keeps the label's rotation and font size from reaching the
    // next bar.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x + slot * 0.6, chart.top + chart.height + 40);
    // -1.5708 radians is a quarter turn, so the label reads upward from its start under the bar.
    cairo_rotate(cr, -1.5708);
    // Labels shrink with the slot to at most 8 points: 8.1 * 0.9 gives about 7.3 for 60 days.
    cairo_set_font_size(cr, std::min(8.0, slot * 0.9));
    // The first five characters are dropped, which for a YYYY-MM-DD day leaves the month and the
    // day.
    cairo_show_text(cr, day.day.substr(5).c_str());
    cairo_restore(cr);
  }
}

void DrawSymbols(cairo_t* cr, const Chart& chart, const Statistics& stats) {
  DrawAxes(cr, chart, "Accuracy per symbol (right at the first try)");
  if (stats.symbols.empty()) {
    Text(cr, chart.left + 10, chart.top + chart.height / 2, "No symbols recorded.", 10);
    return;
  }
  const double slot = chart.width / static_cast<double>(stats.symbols.size());
  for (std::size_t i = 0; i < stats.symbols.size(); ++i) {
    const SymbolSummary& s = stats.symbols[i];
    const double x = chart.left + slot * static_cast<double>(i);
    DrawBar(cr, chart, x + slot * 0.15, slot * 0.7, static_cast<double>(s.correct) / s.sent);
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x + slot * 0.6, chart.top + chart.height + 30);
    cairo_rotate(cr, -1.5708);
    cairo_set_font_size(cr, std::min(9.0, slot * 0.9));
    cairo_show_text(cr, Shown(std::string(1, s.symbol)).c_str());
    cairo_restore(cr);
  }
}

void DrawPage(cairo_t* cr, const Statistics& stats, const std::string& today) {
  // The page is painted white first so that every format, the PNG's image included, has a white
  // background.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 0, 0, 0);
  int sent = 0;
  for (const SymbolSummary& s : stats.symbols) sent += s.sent;
  Text(cr, kMargin, kMargin, "Morse practice progress", 18);
  Text(cr, kMargin, kMargin + 18,
       std::to_string(stats.sessions.size()) + " sessions, " + std::to_string(sent) + " symbols judged", 10);
  const double width = kPageWidth - 2 * kMargin;
  // The day chart spans 130 to 370 points down the page and the symbol chart 480 to 740, leaving
  // room under each for its rotated labels.
  DrawDays(cr, {kMargin + 10, 130, width - 10, 240}, stats, today);
  DrawSymbols(cr, {kMargin + 10, 480, width - 10, 260}, stats);
}

// These deleters let unique_ptr destroy the surface and the context on every return path.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

std::optional<PlotFormat> PlotFormatOf(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  // Lower-casing goes through unsigned char so that bytes above 127 are valid for tolower;
  // chart.PNG gives kPng, and a name without an extension gives none.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return PlotFormat::kPng;
  if (extension == ".svg") return PlotFormat::kSvg;
  if (extension == ".pdf") return PlotFormat::kPdf;
  return std::nullopt;
}

bool WritePlot(const Statistics& stats, const std::string& today, const std::filesystem::path& file,
               std::string& why) {
  const std::optional<PlotFormat> format = PlotFormatOf(file);
  if (!format) {
    why = "a chart is written as .png, .svg or .pdf";
    return false;
  }
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface;
  switch (*format) {
    case PlotFormat::kPng:
      surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kPageWidth * kPngScale),
                                               static_cast<int>(kPageHeight * kPngScale)));
      break;
    case PlotFormat::kSvg:
      surface.reset(cairo_svg_surface_create(file.c_str(), kPageWidth, kPageHeight));
      break;
    case PlotFormat::kPdf:
      surface.reset(cairo_pdf_surface_create(file.c_str(), kPageWidth, kPageHeight));
      break;
  }
  {
    // The context lives only in this block, so it is destroyed before the surface is saved or
    // finished.
    const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    // Scaling lets the page's point coordinates fill the doubled PNG.
    if (*format == PlotFormat::kPng) cairo_scale(cr.get(), kPngScale, kPngScale);
    DrawPage(cr.get(), stats, today);
    cairo_show_page(cr.get());
  }
  // A surface that could not be made, or drawing that failed, shows up in this status; each later
  // step runs only while it is success.
  cairo_status_t status = cairo_surface_status(surface.get());
  if (status == CAIRO_STATUS_SUCCESS && *format == PlotFormat::kPng) {
    // Only the PNG needs an explicit write; the SVG and PDF surfaces were made on the file.
    status = cairo_surface_write_to_png(surface.get(), file.c_str());
  }
  if (status == CAIRO_STATUS_SUCCESS) {
    // Finishing completes the SVG or PDF output, and the status read after it catches errors in
    // writing them.
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    why = "cannot write " + file.string() + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace progress
