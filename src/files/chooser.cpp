/*
 * Builds a DOS-style directory listing of the practice (*.MOR) or result (*.MRR) files, saves it
 * as DIR.DIR and reads the names back from it, then shows them six to a row in pages of 84. The
 * student picks one with the arrow keys or types one. DirectoryListing keeps only names that fit
 * an 8-character base with the right extension, upper-cases them, drops case-only duplicates and
 * sorts them. CaptureList parses that text back into names and counts the files left out. Choose
 * redraws the page holding the selection after each key until Enter, T or Esc, and a picked or
 * typed name goes through core::ValidateFileName.
 */
#include "files/chooser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "core/numbers.h"
#include "core/prompt.h"
#include "core/screen_layout.h"
#include "core/text.h"
#include "platform/keyboard.h"
#include "platform/line_input.h"
#include "platform/text_items.h"
#include "ui/window.h"

namespace files {
namespace {

// The list shows six names to a row from row 7. Fourteen rows keep it clear
// of the typed-name row 22 and the prompt rows; longer lists are paged.
constexpr int kListTop = 7;
constexpr int kListRows = 14;
constexpr int kPerRow = 6;
// 14 rows of 6 make 84 names a page; the list fills rows 7 to 20, so the note lands on row 21.
constexpr int kPerPage = kListRows * kPerRow;
constexpr int kPageNoteRow = kListTop + kListRows;

// The characters a DOS name may hold besides letters and digits.
bool IsDosNameChar(char c) {
  // The cast keeps bytes above 127 non-negative, as std::isalnum requires.
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  // A blank is not in this set, so any name holding a space is refused.
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The upper-case 8-character base of a file name that fits the listing's
// columns, or "" when the name cannot be a DOS name with extension ext.
std::string DosBase(const std::string& name, std::string_view ext) {
  const auto dot = name.find('.');
  // The base must be 1 to 8 characters before the first dot: "NOTES.MOR" has its dot at 5 and
  // passes; ".MOR" and "LONGERNAME.MOR" fail.
  if (dot == std::string::npos || dot == 0 || dot > 8) return "";
  // Everything after the first dot is compared, so "a.b.mor" fails (it gives "B.MOR"). The ext
  // given here is always upper-case in this file.
  if (core::Upper(std::string_view(name).substr(dot + 1)) != ext) return "";
  const std::string base = name.substr(0, dot);
  if (!std::all_of(base.begin(), base.end(), IsDosNameChar)) return "";
  return core::Upper(base);
}

std::string Padded(std::string text, std::size_t width) {
  // Longer text is returned whole, never cut to width.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// "  1234 12-12-26  10:00a": size, date and time as the DOS listing shows them.
std::string SizeDateTime(const platform::FileSystem& fs, const std::string& name) {
  const platform::Result<std::filesystem::path> path = fs.Resolve(name);
  struct stat info {};
  // If the name cannot be resolved or stat fails, the result is empty and the listing line keeps
  // only the name and extension.
  if (!path.Ok() || ::stat(path.value.c_str(), &info) != 0) return "";
  std::tm local{};
  const std::time_t when = info.st_mtime;
  localtime_r(&when, &local);
  // Noon and midnight show as 12: hour 0 prints 12a, hour 13 prints 1p.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  // The size is right-aligned in nine columns. tm_year counts from 1900, so 2026 gives 126, and %
  // 100 prints 26.
  std::snprintf(text, sizeof text, " %9lld %02d-%02d-%02d  %2d:%02d%c", static_cast<long long>(info.st_size),
                local.tm_mon + 1, local.tm_mday, local.tm_year % 100, hour12, local.tm_min,
                local.tm_hour < 12 ? 'a' : 'p');
  return text;
}

// The 8-column name fields of the listing lines whose columns 10 to 12 hold ext.
std::vector<std::string> NamesFromListing(std::string_view listing, std::string_view ext) {
  std::vector<std::string> names;
  for (const std::string& line : platform::SplitLines(listing)) {
    // Column 10 is index 9. The 8-character field keeps its padding blanks, so "NOTES    MOR ..."
    // yields "NOTES   ".
    if (line.size() >= 12 && std::string_view(line).substr(9, 3) == ext) names.push_back(line.substr(0, 8));
  }
  return names;
}

// The names are in the listing's sorted order.
struct FileList {
  std::vector<std::string> names;
  int unlisted = 0;  // files of the kind whose names cannot be DOS names
};

// Runs the listing into DIR.DIR and reads it back. A directory that cannot
// take DIR.DIR (read-only, full) still gets its list, from the text itself.
FileList CaptureList(core::App& app, std::string_view ext) {
  const std::string listing = DirectoryListing(app.files, ext);
  std::string bytes = listing;
  // If DIR.DIR cannot be written or read back, the listing text built in memory is parsed instead.
  if (app.files.WriteFile("DIR.DIR", listing) == platform::ErrorNumber::kNoError) {
    platform::Result<std::string> back = app.files.ReadFile("DIR.DIR");
    if (back.Ok()) bytes = std::move(back.value);
  }
  FileList list{NamesFromListing(bytes, ext), 0};
  // Only names that fail DosBase count as unlisted. A case-only duplicate such as notes.mor beside
  // NOTES.MOR is dropped from the list without being counted.
  for (const std::string& name : app.files.ListNames(ext)) {
    if (DosBase(name, ext).empty()) ++list.unlisted;
  }
  return list;
}

// Gives "1 file" but "2 files".
std::string Files(int count) { return core::BareNumber(count) + (count == 1 ? " file" : " files"); }

// The note row: which page is shown, and how many files were left out
// because their names cannot be DOS names (so a missing file is explained).
std::string NoteText(int page, int pages, int unlisted) {
  if (pages > 1 && unlisted > 0) {
    return "Page" + core::PlainNumber(page + 1) + "of" + core::PlainNumber(pages) +
           "- move past the first or last name for more; " + Files(unlisted) + " unlisted";
  }
  if (pages > 1) {
    return "Page" + core::PlainNumber(page + 1) + "of" + core::PlainNumber(pages) +
           "- move past the first or last name for the other pages";
  }
  if (unlisted > 0) return Files(unlisted) + " not listed: a name here must be a DOS name (8.3, no blanks)";
  return "";
}

void ShowPage(core::App& app, const FileList& list, int selection, int page) {
  const std::vector<std::string>& names = list.names;
  const int count = static_cast<int>(names.size());
  // This is ceiling division: 84 names give 1 page, 85 give 2, and none give 0, which leaves
  // NoteText without page text.
  const int pages = (count + kPerPage - 1) / kPerPage;
  core::SetNormalColours(app);
  // Only a multi-page list is cleared, so a short last page keeps no names from the page before.
  if (pages > 1) core::ClearRows(app, kListTop, kPageNoteRow);
  const int first = page * kPerPage;
  const int last = std::min(count, first + kPerPage);
  for (int i = first; i < last; ++i) {
    const int slot = i - first;
    // Each name takes an 8-wide field and 4 blanks. Slot 7 goes to row 8, column 16.
    app.screen.Locate(kListTop + slot / kPerRow, 4 + (slot % kPerRow) * 12);
    // The selection is 1-based, so 0, as ListOnly passes, highlights nothing.
    if (i + 1 == selection) app.screen.SetColour(app.colours.noteFore, app.colours.noteBack);
    app.screen.Print(Padded(names[static_cast<std::size_t>(i)], 8));
    core::SetNormalColours(app);
    app.screen.Print("    ");
  }
  const std::string note = NoteText(page, pages, list.unlisted);
  if (!note.empty()) core::PrintAt(app, kPageNoteRow, 4, note);
}

// Selection 84 is on page 0 and 85 is on page 1.
int PageOf(int selection) { return selection > 0 ? (selection - 1) / kPerPage : 0; }

// A listing shows every page, waiting for a key between pages.
void ListOnly(core::App& app, const FileList& list) {
  // There is at least one page, so an empty list still shows its note about unlisted files.
  const int pages = std::max(1, static_cast<int>((list.names.size() + kPerPage - 1) / kPerPage));
  for (int page = 0; page < pages; ++page) {
    ShowPage(app, list, 0, page);
    // There is no wait after the last page.
    if (page + 1 < pages) core::ShowMessage(app, core::Message::kMoreToCome);
  }
}

ChosenFile Checked(core::App& app, std::string name, const std::string& ext) {
  core::CheckedName checked = core::ValidateFileName(app, std::move(name));
  return ChosenFile{std::move(checked.name), ext, checked.refused};
}

int MovedSelection(int selection, platform::Key key, int count) {
  switch (key.Scan()) {
    // These are the PC scan codes for Down, Up, Left and Right. Down and Up move a whole row of
    // six.
    case 'P': selection += kPerRow; break;
    case 'H': selection -= kPerRow; break;
    case 'K': selection -= 1; break;
    case 'M': selection += 1; break;
    default: return selection;
  }
  // Moving past either end wraps to the other end, not to the same column. Up from 3 gives -3,
  // then the last name. With no names the selection settles at 0.
  if (selection < 1) selection = count;
  if (selection > count) selection = 1;
  return selection;
}

std::optional<ChosenFile> Choose(core::App& app, const FileList& list, const std::string& ext) {
  const std::vector<std::string>& names = list.names;
  const int count = static_cast<int>(names.size());
  int selection = 1;
  for (;;) {
    // Redrawing the selection's own page is what turns the page when the selection crosses its
    // edge.
    ShowPage(app, list, selection, PageOf(selection));
    const platform::Key key = app.keyboard.WaitKey();
    if (key.IsExtended()) {
      selection = MovedSelection(selection, key, count);
    } else if (key == platform::keys::kEsc) {
      return std::nullopt;
    } else if (key.Upper().Is('T')) {
      core::PrintAt(app, 22, 11, "Type File Name (Max 8 Alphanumerics) :-");
      return Checked(app, platform::LineInput(app.screen, app.keyboard), ext);
    } else if (key == platform::keys::kEnter) {
      std::string name;
      // With no names the selection is 0, and an empty name goes to the check.
      if (selection >= 1 && selection <= count) name = names[static_cast<std::size_t>(selection - 1)];
      return Checked(app, std::move(name), ext);
    }
  }
}

}  // namespace

std::string DirectoryListing(const platform::FileSystem& fs, std::string_view ext) {
  // Names on disk may be in any case; the upper-cased extension is used both to match and to print
  // the column.
  const std::string extension = core::Upper(ext);
  std::vector<std::pair<std::string, std::string>> files;  // (upper-case base, name on disk)
  std::set<std::string> seen;
  for (const std::string& name : fs.ListNames(extension)) {
    const std::string base = DosBase(name, extension);
    // The set keeps the first file seen for each upper-case base. "notes.mor" and "NOTES.MOR" make
    // one line, sized and dated from whichever ListNames gives first.
    if (base.empty() || !seen.insert(base).second) continue;
    files.emplace_back(base, name);
  }
  // The bases are unique here, so the sort is by base alone.
  std::sort(files.begin(), files.end());

  // In these header lines, columns 10 to 12 never hold MOR or MRR, so NamesFromListing skips them.
  std::string text = "\r\n Volume in drive C has no label\r\n Directory of C:\\\r\n\r\n";
  for (const auto& [base, name] : files) {
    text += Padded(base, 8) + " " + extension + SizeDateTime(fs, name) + "\r\n";
  }
  char totals[64];
  // The total counts only the listed files, not the unlisted ones.
  std::snprintf(totals, sizeof totals, "%9d file(s)\r\n", static_cast<int>(files.size()));
  return text + totals;
}

std::optional<ChosenFile> ChooseFile(core::App& app, FileChoice choice) {
  // Any choice other than kResultFile lists the practice files.
  const std::string ext = choice == FileChoice::kResultFile ? "MRR" : "MOR";
  const FileList list = CaptureList(app, ext);
  // The prompt is shown after the list is captured and before the first page is drawn.
  core::ShowPrompt(app, core::Prompt::kChooseFile);
  std::optional<ChosenFile> chosen = Choose(app, list, ext);
  // Colours are reset however the choice ended, Esc included.
  core::SetNormalColours(app);
  return chosen;
}

void ListFiles(core::App& app, FileListing listing) {
  const std::string ext = listing == FileListing::kResultFiles ? "MRR" : "MOR";
  ListOnly(app, CaptureList(app, ext));
  core::SetNormalColours(app);
}

void CaptureFileList(core::App& app) {
  // Only the writing of DIR.DIR is wanted; the returned names are dropped.
  CaptureList(app, "MOR");
  core::SetNormalColours(app);
}

void FileListService(core::App& app) {
  core::ClearRows(app, 3, 23);
  core::ShowBanner(app, "+++++ FILE LIST SERVICE +++++", 4);
  ui::DrawDialog(app.screen, {10, 18, 16, 62}, " SELECT ");
  core::PrintAt(app, 12, 21, "<E>xam or Test file list");
  core::PrintAt(app, 13, 21, "<ANY_OTHER_KEY> for practice files");
  core::PrintAt(app, 14, 40, "<ESC> for Menu . . .");
  const platform::Key key = core::WaitUpperKey(app);
  core::SetNormalColours(app);
  core::ClearRows(app, 10, 17);
  app.screen.Locate(5, 10);
  if (key == platform::keys::kEsc) return;
  // Only E picks the result files; any other key but Esc lists the practice files.
  if (key.Is('E')) {
    app.screen.Print("List of Files ********.MRR in current directory:-");
    ListFiles(app, FileListing::kResultFiles);
  } else {
    app.screen.Print("List of Files '********.MOR' in current directory:-");
    ListFiles(app, FileListing::kPracticeFiles);
  }
  core::ShowMessage(app, core::Message::kPressAnyKey);
}

}  // namespace files
