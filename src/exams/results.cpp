// The results screen: test and answer side by side with the wrong positions
// marked, the score window, and the printed report.

#include "exams/results.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/printing.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "ui/screen_save.h"
#include "ui/window.h"

namespace exams {
namespace {

// kPad is also the character ShowResults uses to lengthen a short answer to the test's length.
constexpr char kPad = static_cast<char>(176);    // pads a short answer
constexpr char kBlock = static_cast<char>(219);  // a cell past the end of a text
// In either text this character is drawn as an end marker, and the rest of its row is highlighted.
constexpr char kMarker = static_cast<char>(174);
constexpr char kPilcrow = static_cast<char>(20);
// Each 60-position slice of the texts is shown as a test row followed by an answer row.
constexpr int kSliceWidth = 60;
// Fourteen rows, screen rows 9 to 22, make seven slice pairs per page.
constexpr int kPageRows = 14;
constexpr int kFirstRow = 9;
constexpr int kLastRow = 22;
constexpr int kFirstTextCol = 10;
constexpr int kBlockSize = 600;
constexpr int kBlockCount = 6;
// Tests longer than this limit are scored in six blocks of 600 positions, so a 3,600-symbol test
// gets block scores; shorter tests get one score.
constexpr std::size_t kSingleScoreLimit = 3500;
constexpr std::size_t kReportSlice = 72;
using core::printer::kBoldOff;
using core::printer::kBoldOn;
using core::printer::kCrLf;
using core::printer::kFf;
using core::printer::kLf;

constexpr std::string_view kNoScore = "No test text: no score.";

// Left-aligned in a field of width blanks; longer texts are cut.
std::string Field(std::string_view text, std::size_t width) {
  // Field("SMITH", 8) gives "SMITH" and three blanks; a ten-character name in the same width loses
  // its last two characters.
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// A whole number of seconds as "##:##" minutes and seconds.
std::string MinutesSeconds(float seconds) {
  // Garbage read from a damaged record must not overflow the conversion.
  const double clamped = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), -1e9, 1e9) : 0.0;
  // For example, 125.4 seconds rounds to 125, giving 2 minutes and 5 seconds.
  const auto whole = static_cast<long long>(std::nearbyint(clamped));
  const long long minutes = whole / 60;
  const long long rest = whole % 60;
  return core::FormatNumber("##", static_cast<double>(minutes)) + ":" +
         core::FormatNumber("##", static_cast<double>(rest));
}

std::string HeaderLine(const std::string& candidate, const ResultRecord& record, std::size_t nameWidth) {
  // Only the first five characters of the time are shown, the hours and minutes.
  return Field(candidate, nameWidth) + " Date: " + record.date + " Time: " + record.time.substr(0, 5);
}

std::string FileLine(const std::string& file, const ResultRecord& record, const std::string& video) {
  return " File: " + Field(file, 12) + "   W.P.M: " + core::FormatNumber("##     ", record.wpm) +
         " Total Time (mm:ss):" + MinutesSeconds(record.seconds) + "      Video: " + video;
}

// Blocks b and b + 1 on one line; the report sets three more blanks between them.
std::string BlockLine(const Scores& scores, int b, std::string_view gap) {
  // Block scores are indexed from 1. Callers pass b as 1, 3 and 5, giving three lines that cover
  // blocks 1 to 6.
  auto one = [&](int block) {
    return "Results Block #" + core::FormatNumber("#  ", block) +
           core::FormatNumber("###.#", scores.block[static_cast<std::size_t>(block)]) + "%";
  };
  return one(b) + std::string(gap) + one(b + 1);
}

std::string ScoreText(const Scores& scores) {
  return "Score: " + core::FormatNumber("###.#", scores.single) + "%";
}

std::string ErrorsText(const Scores& scores, std::size_t length) {
  return "Errors:" + core::PlainNumber(scores.errors) + "out of" +
         core::PlainNumber(static_cast<double>(length)) + "symbols.";
}

void AppendSlices(std::string& out, const std::string& text) {
  // Because the loop runs while start is no greater than the size, a text whose length is a
  // multiple of 72, or an empty text, ends with one extra indented blank line.
  for (std::size_t start = 0; start <= text.size(); start += kReportSlice) {
    out += "   ";
    out += text.substr(start, kReportSlice);
    out += kCrLf;
  }
}

// ---- the screen ---------------------------------------------------------

struct View {
  core::App& app;
  const std::string& file;
  ResultRecord& record;
  int topPair = 0;
};

void PutCell(core::App& app, int row, int col, char ch, platform::Colour fore, platform::Colour back) {
  app.screen.SetCell(row, col, platform::Cell{static_cast<std::uint8_t>(ch), platform::MakeAttr(fore, back)});
}

// Rows come from the test text alone, two per slice: a 130-character test makes three slices and
// six rows. The cap keeps the count within int.
int TotalRows(const ResultRecord& record) {
  const auto slices = (record.testText.size() + kSliceWidth - 1) / kSliceWidth;
  return static_cast<int>(std::min<std::size_t>(slices * 2, 1u << 30));
}

// Draws position p (from 0) of a test or answer row; true when it was an
// end marker, whose highlighted blanks then run to the row's end.
bool DrawCell(const View& view, int row, int col, std::size_t p, bool testRow) {
  core::App& app = view.app;
  const auto& colours = app.colours;
  const std::string& text = testRow ? view.record.testText : view.record.answer;
  if (p >= text.size()) {
    PutCell(app, row, col, kBlock, platform::Colour::kBlue, colours.screenBack);
    return false;
  }
  const char ch = text[p];
  if (ch == '\r') {
    PutCell(app, row, col, kPilcrow, colours.emphasisFore, colours.promptBack);
    return false;
  }
  if (ch == kMarker) {
    PutCell(app, row, col, kMarker, colours.emphasisFore, colours.promptBack);
    // The highlight runs to column 69, the last text column.
    for (int c = col + 1; c < kFirstTextCol + kSliceWidth; ++c) {
      PutCell(app, row, c, ' ', colours.emphasisFore, colours.promptBack);
    }
    return true;
  }
  if (testRow) {
    if (ch == kPad) {
      PutCell(app, row, col, ch, colours.promptBack, platform::Colour::kCyan);
    } else {
      PutCell(app, row, col, ch, platform::Colour::kBlack, platform::Colour::kLightGrey);
    }
    return false;
  }
  const std::string& test = view.record.testText;
  const bool wrong = p >= test.size() || test[p] != ch;
  if (ch == kPad) {
    PutCell(app, row, col, ch, platform::Colour::kMagenta, platform::Colour::kCyan);
  } else if (wrong) {
    PutCell(app, row, col, ch, platform::Colour::kWhite, platform::Colour::kMagenta);
  } else {
    PutCell(app, row, col, ch, platform::Colour::kBlack, colours.promptBack);
  }
  return false;
}

// Only every fifth slice is numbered, and other rows get blanks that clear an old label. Row 9
// always shows "Line #" instead.
void DrawRowLabel(core::App& app, int row, std::size_t slice) {
  const std::size_t number = slice + 1;
  core::PrintAt(app, row, 2,
                number % 5 == 0 ? core::FormatNumber("##", static_cast<double>(number)) : "      ");
  if (row == kFirstRow) core::PrintAt(app, row, 2, "Line #");
}

void DrawComparison(View& view) {
  core::App& app = view.app;
  core::SetNormalColours(app);
  const int rows = TotalRows(view.record);
  // The top row is clamped to the last full page: with six rows in all, rows minus 14 is negative,
  // so topPair becomes 0.
  view.topPair = std::max(0, std::min(view.topPair, rows - kPageRows));
  const std::size_t lengths = view.record.testText.size() + view.record.answer.size();
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    // With topPair 4 and screen row 9, j is 4, which is the test row of slice 2 starting at
    // position 120.
    const auto j = static_cast<std::size_t>(view.topPair + r - kFirstRow);
    const std::size_t slice = j / 2;
    const std::size_t base = slice * kSliceWidth;
    core::SetNormalColours(app);
    DrawRowLabel(app, r, slice);
    const bool testRow = j % 2 == 0;
    const std::size_t length = testRow ? view.record.testText.size() : view.record.answer.size();
    bool marked = false;
    for (int c = 1; c <= kSliceWidth; ++c) {
      const std::size_t p = base + static_cast<std::size_t>(c - 1);
      // Past an end marker the row stays blank rather than showing blocks.
      if (marked && p >= length) break;
      // Once a marker is drawn, the row stays marked, so cells past the text's end are not drawn
      // as blocks.
      marked = DrawCell(view, r, kFirstTextCol - 1 + c, p, testRow) || marked;
    }
    // The combined length of both texts decides when drawing stops. With a 100-symbol test and a
    // padded 100-symbol answer the total is 200, so the row for slice 3 (base 180, 241 > 200) is
    // the last one drawn.
    if (r > kFirstRow && base + 61 > lengths) break;
  }
  core::SetNormalColours(app);
}

void DrawHeader(View& view) {
  core::App& app = view.app;
  // A damaged record may hold over-long fields: keep each line on its row.
  core::PrintAt(app, 6, 2, ("Test by: " + HeaderLine(view.record.candidate, view.record, 40)).substr(0, 79));
  core::PrintAt(app, 7, 1,
                FileLine(view.file, view.record, core::VideoText(app.settings.codeBars)).substr(0, 80));
}

// The legend uses the same colours as DrawCell's test cells, correct answer cells and wrong answer
// cells.
void DrawLegend(core::App& app) {
  app.screen.SetColour(platform::Colour::kBlack, platform::Colour::kLightGrey);
  core::PrintAt(app, 9, 71, "  Test  ");
  app.screen.SetColour(platform::Colour::kBlack, app.colours.promptBack);
  core::PrintAt(app, 10, 71, " Answer ");
  app.screen.SetColour(platform::Colour::kWhite, platform::Colour::kMagenta);
  core::PrintAt(app, 11, 71, " Error! ");
  core::SetNormalColours(app);
}

// Rows 3 to 25 are kept under the dialog windows.
struct SavedRows {
  explicit SavedRows(core::App& a) : app(a) {
    buffer.resize(static_cast<std::size_t>(ui::ScreenSaveSize(1, 80, 3, 25)));
    ui::SaveScreenRect(app.screen, 1, 80, 3, 25, buffer);
  }
  void Restore() { ui::RestoreScreenRect(app.screen, 1, 80, 3, 25, buffer); }
  core::App& app;
  std::vector<int> buffer;
};

void OpenDialog(core::App& app, std::string_view title) { ui::DrawDialog(app.screen, {9, 9, 16, 70}, title); }

void WaitAnyKey(core::App& app) {
  core::PrintAt(app, 15, 32, "Press <ANY_KEY> to continue . . .");
  app.keyboard.WaitKey();
}

// The scores are worked out again from the record, including the answer padding that ShowResults
// added.
void ResultsWindow(View& view) {
  core::App& app = view.app;
  SavedRows saved(app);
  OpenDialog(app, " Results ");
  const Scores scores = ComputeScores(view.record.testText, view.record.answer);
  if (view.record.testText.empty()) {
    core::PrintAt(app, 11, 15, kNoScore);
  } else if (scores.blocks) {
    for (int b = 1; b <= 5; b += 2) core::PrintAt(app, 11 + (b - 1) / 2, 15, BlockLine(scores, b, "  "));
  } else {
    core::PrintAt(app, 11, 15, ScoreText(scores));
    core::PrintAt(app, 13, 15, ErrorsText(scores, view.record.testText.size()));
  }
  WaitAnyKey(app);
  saved.Restore();
}

void PrintDialog(View& view) {
  core::App& app = view.app;
  SavedRows saved(app);
  OpenDialog(app, " Print Results ");
  core::PrintAt(app, 11, 15, "Printer on line and paper in?  <Y>_<N>?");
  // On No, or when the printer is not ready, the rows are restored without printing.
  if (!core::WaitYesNo(app) || !core::PrinterReady(app)) {
    saved.Restore();
    return;
  }
  core::PrintAt(app, 13, 15, "Printing . . .");
  const std::string report = BuildReport(view.file, view.record, core::VideoText(app.settings.codeBars));
  // The report goes out as one job, so a failure loses all of it: say so
  // rather than claim it was printed.
  const platform::ErrorNumber failure = app.printer.Submit(report);
  app.screen.Print(failure == platform::ErrorNumber::kNoError ? std::string_view("Done                    ")
                                                              : core::kNotPrinted);
  if (failure != platform::ErrorNumber::kNoError) core::ShowPrinterReason(app);
  WaitAnyKey(app);
  saved.Restore();
}

// True when the key ends the results screen.
bool HandleKey(View& view, platform::Key key) {
  namespace keys = platform::keys;
  const int rows = TotalRows(view.record);
  if (key == keys::kEsc) return true;
  if (key == keys::kUp) {
    // topPair stays even, because rows, the page size and each step are even, so test and answer
    // rows keep their pairing.
    if (view.topPair > 1) view.topPair -= 2;
  } else if (key == keys::kDown) {
    if (view.topPair < rows - kPageRows) view.topPair += 2;
  } else if (key == keys::kPageUp) {
    view.topPair = std::max(0, view.topPair - kPageRows);
  } else if (key == keys::kPageDown) {
    view.topPair += kPageRows;
    // With 20 rows, paging down from 0 reaches 14, which runs past the end, so topPair becomes 6.
    // A negative value here is clamped to 0 by DrawComparison.
    if (view.topPair + kPageRows > rows) view.topPair = rows - kPageRows;
  } else if (key.Upper().Is('R')) {
    ResultsWindow(view);
  } else if (key.Upper().Is('P')) {
    PrintDialog(view);
  } else {
    return false;
  }
  DrawComparison(view);
  return false;
}

}  // namespace

Scores ComputeScores(const std::string& test, const std::string& answer) {
  Scores scores;
  scores.outcomes = morse::CompareByPosition(test, answer);
  scores.blocks = test.size() > kSingleScoreLimit;
  int inBlock = 0;  // correct positions since the last block boundary (long tests)
  for (std::size_t i = 0; i < test.size(); ++i) {
    // A position counts as correct only when its outcome marks the first try as right. The score
    // rests on this count and not on the character match shown on screen.
    if (scores.outcomes[i].firstTry) {
      ++scores.correct;
      ++inBlock;
    }
    const std::size_t p = i + 1;
    // A score is recorded at every 600th position. Divided by 6 it is a percentage: 540 correct in
    // a block gives 90.0.
    if (p % kBlockSize != 0) continue;
    const std::size_t block = p / kBlockSize;
    // Without blocks the count is cumulative, but block scores are only shown or printed when
    // blocks is set.
    const int counted = scores.blocks ? inBlock : scores.correct;
    // Symbols past the sixth block are not scored in any block.
    if (block <= kBlockCount) scores.block[block] = static_cast<float>(counted) / 6.0f;
    if (scores.blocks) inBlock = 0;
  }
  // Errors count only the test's positions, so extra answer characters cost nothing.
  scores.errors = static_cast<int>(test.size()) - scores.correct;
  // An empty test leaves the single score at its default, and the callers print kNoScore in its
  // place.
  if (!test.empty())
    scores.single = 100.0f * static_cast<float>(scores.correct) / static_cast<float>(test.size());
  return scores;
}

std::string BuildReport(const std::string& file, const ResultRecord& record, const std::string& video) {
  const Scores scores = ComputeScores(record.testText, record.answer);
  std::string out = core::PrintoutHeading();
  out += " Test by: " + HeaderLine(record.candidate, record, 40);
  out += kCrLf;
  out += FileLine(file, record, video);
  out += kCrLf;
  out += kCrLf;
  out += "      ";
  out += kBoldOn;
  out += "This was the test:-";
  out += kBoldOff;
  out += kCrLf;
  AppendSlices(out, record.testText);
  // Long tests put the answers on a new page with a second heading. Its name field is two
  // characters narrower than the one on the first heading.
  if (scores.blocks) {
    out += kFf;
    out += "Page 2 by: " + HeaderLine(record.candidate, record, 38);
    out += kCrLf;
  }
  out += kCrLf;
  out += "      ";
  out += kBoldOn;
  out += "These were the answers:-";
  out += kBoldOff;
  out += kCrLf;
  AppendSlices(out, record.answer);
  out += kCrLf;
  out += kBoldOn;
  out += "      SUMMARY of RESULTS :-";
  out += kBoldOff;
  out += kCrLf;
  if (record.testText.empty()) {
    out += "   ";
    out += kNoScore;
    out += kCrLf;
  } else if (scores.blocks) {
    for (int b = 1; b <= 5; b += 2) {
      out += "   " + BlockLine(scores, b, "     ");
      out += kCrLf;
    }
  } else {
    out += "   " + ScoreText(scores);
    out += kCrLf;
    out += "   " + ErrorsText(scores, record.testText.size());
    out += kCrLf;
  }
  out += kFf;
  out += kCrLf;
  return out;
}

void ShowResults(core::App& app, const std::optional<std::string>& file, ResultRecord& record) {
  if (file) {
    // An unreadable file leaves the caller's record as it was.
    if (auto read = ReadResultFile(app, *file).value) record = std::move(*read);
  }

  app.screen.SetPrintArea(24, 25);
  core::ShowPrompt(app, core::Prompt::kResultsKeys);
  core::SetNormalColours(app);
  app.screen.SetPrintArea(5, 23);
  app.screen.Cls();
  // The copy outlives the View that refers to it; when no file is given the name shown is empty.
  const std::string shownName = file.value_or("");
  View view{app, shownName, record};
  DrawHeader(view);
  // The padding is written into the caller's record, so each test position has an answer cell for
  // DrawCell and ComputeScores.
  if (record.answer.size() < record.testText.size()) record.answer.resize(record.testText.size(), kPad);
  app.screen.SetPrintArea(kFirstRow, kLastRow);
  DrawLegend(app);
  DrawComparison(view);
  // Keys are handled until Esc.
  while (!HandleKey(view, app.keyboard.WaitKey())) {
  }
  app.screen.ResetPrintArea();
}

}  // namespace exams
