#include "devices/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "platform/key_decoder.h"
#include "platform/terminal_glyphs.h"

namespace platform {
namespace {

constexpr int kEscapeDelayMs = 25;
constexpr int kSequenceGapMs = 10;
constexpr int kEsc = 27;
constexpr int kMaxFailedReads = 100;
// Long enough for a window manager to carry out a resize, short enough that
// a terminal that ignores the request shows the enlarge notice at once.
constexpr auto kFitPatience = std::chrono::milliseconds(400);

// A signal handler can reach nothing but static storage, so what it needs to
// give the terminal back is prepared here while the terminal is taken over.
struct SignalRestore {
  volatile std::sig_atomic_t active = 0;
  char bytes[512] = {};
  std::size_t length = 0;
  termios saved{};
  bool haveSaved = false;
};
SignalRestore signalRestore;

constexpr int kRestoreSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
struct sigaction previousActions[std::size(kRestoreSignals)];

extern "C" void RestoreAndReraise(int signalNumber) {
  if (signalRestore.active) {
    signalRestore.active = 0;
    if (write(STDOUT_FILENO, signalRestore.bytes, signalRestore.length) < 0) {
      // Nothing more can be done for a terminal that is gone.
    }
    if (signalRestore.haveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &signalRestore.saved);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

bool HasCapability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
}

void AppendCapability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const std::size_t len = std::strlen(cap);
  if (signalRestore.length + len >= sizeof(signalRestore.bytes)) return;
  std::memcpy(signalRestore.bytes + signalRestore.length, cap, len);
  signalRestore.length += len;
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = RestoreAndReraise;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i) {
    sigaction(kRestoreSignals[i], &action, &previousActions[i]);
  }
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < std::size(kRestoreSignals); ++i) {
    sigaction(kRestoreSignals[i], &previousActions[i], nullptr);
  }
}

// Light backgrounds, shown as reverse video on a terminal without colours.
bool IsLightBackground(int back) { return back == 2 || back == 3 || back == 6 || back == 7; }

}  // namespace

bool StdioIsTerminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

TerminalSize AskToFit(int out, int resizeFd, TerminalSize now, const std::function<TerminalSize()>& resized,
                      std::chrono::milliseconds patience) {
  const std::string request = FitRequest(now.rows, now.cols);
  if (request.empty()) return now;
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = write(out, request.data() + sent, request.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return now;  // a terminal that takes nothing cannot be asked
    sent += static_cast<std::size_t>(n);
  }
  if (resizeFd < 0) return now;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!FitsScreen(now.rows, now.cols)) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd fd{resizeFd, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left, 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    now = resized();
  }
  return now;
}

Terminal::Terminal(const TextScreen& screen, bool keepCursor) : screen_(screen), keepCursor_(keepCursor) {
  // The locale is set once, before the terminal is drawn on; the audio
  // threads already running never read it.
  std::setlocale(LC_ALL, "");                               // NOLINT(concurrency-mt-unsafe)
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;  // NOLINT(concurrency-mt-unsafe)
  signalRestore.haveSaved = tcgetattr(STDIN_FILENO, &signalRestore.saved) == 0;

  term_ = newterm(nullptr, stdout, stdin);
  if (term_ == nullptr) throw std::runtime_error("this terminal type is not known (check TERM)");
  set_term(term_);
  if (!HasCapability("cup")) {
    // Without cursor addressing nothing can be drawn where it belongs: the
    // screen would stay blank and unusable.
    endwin();
    delscreen(term_);
    term_ = nullptr;
    throw std::runtime_error(
        "this terminal type cannot place the cursor, so nothing can be drawn (check TERM)");
  }
  active_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscapeDelayMs);
  SetUpColours();

  signalRestore.length = 0;
  AppendCapability("sgr0");
  AppendCapability("op");
  if (depth_ == ColourDepth::kRedefined) AppendCapability("oc");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmcup");
  signalRestore.active = 1;
  InstallSignalHandlers();
  // After the library's own resize handler is in place: that one still runs,
  // so a read waiting for a key still returns KEY_RESIZE. Without a pipe (no
  // descriptors left) resizes are still drawn for, at the next key read.
  try {
    resizes_.emplace(SIGWINCH);
  } catch (const std::system_error&) {
  }

  if (resizes_) {
    // The desktop entry opens the user's terminal at its own size, often a
    // row short: the terminal is asked to fit before the notice is shown.
    int rows = 0;
    int cols = 0;
    getmaxyx(stdscr, rows, cols);
    AskToFit(
        STDOUT_FILENO, resizes_->Fd(), {rows, cols},
        [this] {
          resizes_->Drain();
          return TakeNewSize();
        },
        kFitPatience);
  }
  const int cursor = keepCursor_ ? 1 : 0;
  cursorState_ = curs_set(cursor) == ERR ? -1 : cursor;
  CheckSize();
  if (const char* path = std::getenv("MORSE_TRACE_KEYS")) {  // NOLINT(concurrency-mt-unsafe)
    keyTrace_ = std::fopen(path, "w");
  }
}

Terminal::~Terminal() {
  Restore();
  resizes_.reset();
  if (term_ != nullptr) delscreen(term_);
  if (keyTrace_ != nullptr) std::fclose(keyTrace_);
}

// The time is the read's, taken before anything else is done with the key.
// Only the time: which key it was (a password too) is no part of the trace.
void Terminal::TraceKeyRead() {
  if (keyTrace_ == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::fprintf(keyTrace_, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  std::fflush(keyTrace_);
}

void Terminal::Restore() {
  if (!active_) return;
  active_ = false;
  signalRestore.active = 0;
  RemoveSignalHandlers();
  curs_set(1);
  endwin();
}

void Terminal::SetUpColours() {
  if (has_colors()) start_color();
  depth_ = ChooseColourDepth(COLORS, COLOR_PAIRS, has_colors(), can_change_color(), HasCapability("oc"));
  if (depth_ == ColourDepth::kNone) return;
  if (depth_ == ColourDepth::kRedefined) {
    for (int c = 0; c < 16; ++c) {
      const std::uint32_t rgb = PcColourRgb(c);
      // Rounded up, so that the terminal's own scaling back to 0-255 (which
      // rounds down) gives the exact value again.
      auto scale = [](std::uint32_t v) { return static_cast<short>((v * 1000 + 254) / 255); };
      init_color(static_cast<short>(kFirstRedefinedColour + c), scale((rgb >> 16) & 0xFF),
                 scale((rgb >> 8) & 0xFF), scale(rgb & 0xFF));
    }
  }
  if (depth_ == ColourDepth::kEight) {
    // 64 pairs leave no room for a spare pair 0: it becomes black on black.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  }
  const int fores = depth_ == ColourDepth::kEight ? 8 : 16;
  for (int fore = 0; fore < fores; ++fore) {
    for (int back = 0; back < 8; ++back) {
      const int pair = PairFor(fore, back);
      if (pair == 0) continue;
      init_extended_pair(pair, TerminalColour(depth_, fore), TerminalColour(depth_, back));
    }
  }
}

int Terminal::PairFor(int fore, int back) const {
  switch (depth_) {
    case ColourDepth::kNone: return 0;
    case ColourDepth::kEight: return (fore & 7) * 8 + (back & 7);
    default: return 1 + (fore & 15) * 8 + (back & 7);
  }
}

void Terminal::PutGlyph(int y, int x, std::uint8_t byte, std::uint8_t attr) {
  const int fore = AttrFore(attr);
  const int back = AttrBack(attr);
  attr_t attrs = AttrBlink(attr) ? A_BLINK : A_NORMAL;
  if ((depth_ == ColourDepth::kEight || depth_ == ColourDepth::kNone) && fore >= 8) attrs |= A_BOLD;
  if (depth_ == ColourDepth::kNone && IsLightBackground(back)) attrs |= A_REVERSE;
  const int pair = PairFor(fore, back);
  wchar_t text[2] = {
      utf8_ ? static_cast<wchar_t>(Cp437ToUnicode(byte)) : static_cast<wchar_t>(Cp437ToAscii(byte)), L'\0'};
  // Without UTF-8, lines and blocks come from the terminal's own line-drawing
  // set where its description has them (the library's map says which).
  if (const char key = utf8_ ? 0 : Cp437ToAcsKey(byte); key != 0) {
    const chtype drawn = acs_map[static_cast<unsigned char>(key)];
    if ((drawn & A_ALTCHARSET) != 0) {
      text[0] = static_cast<wchar_t>(drawn & A_CHARTEXT);
      attrs |= A_ALTCHARSET;
    }
  }
  cchar_t cell;
  setcchar(&cell, text, attrs, static_cast<short>(pair), nullptr);
  // The bottom-right cell reports an error (no room to move on) but is drawn.
  mvwadd_wch(stdscr, y, x, &cell);
}

void Terminal::DrawCell(int row, int col, Cell cell, int cols) {
  if (cols == 40) {
    PutGlyph(row - 1, 2 * (col - 1), cell.ch, cell.attr);
    PutGlyph(row - 1, 2 * (col - 1) + 1, WideSecondHalf(cell.ch), cell.attr);
  } else {
    PutGlyph(row - 1, col - 1, cell.ch, cell.attr);
  }
}

void Terminal::PlaceCursor(const Frame& frame) {
  const int wanted = frame.cursorVisible || keepCursor_ ? 1 : 0;
  if (wanted != cursorState_) cursorState_ = curs_set(wanted) == ERR ? -1 : wanted;
  const int scale = frame.cols == 40 ? 2 : 1;
  wmove(stdscr, frame.cursorRow - 1, (frame.cursorCol - 1) * scale);
}

void Terminal::Present() {
  if (!active_ || tooSmall_) return;
  Frame next = CaptureFrame(screen_);
  if (next.cols != shown_.cols) werase(stdscr);
  for (const CellPosition& pos : ChangedCells(shown_, next)) {
    DrawCell(pos.row, pos.col, next.At(pos.row, pos.col), next.cols);
  }
  PlaceCursor(next);
  wnoutrefresh(stdscr);
  doupdate();
  shown_ = std::move(next);
  shownVersion_ = screen_.Version();
  everShown_ = true;
}

void Terminal::PresentIfChanged() {
  if (!everShown_ || screen_.Version() != shownVersion_) Present();
}

TerminalSize Terminal::TakeNewSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      is_term_resized(size.ws_row, size.ws_col)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  TerminalSize now;
  getmaxyx(stdscr, now.rows, now.cols);
  return now;
}

void Terminal::HandleResize() {
  const bool signalled = resizes_ && resizes_->Drain();
  if (!active_) return;
  const auto [rows, cols] = TakeNewSize();
  // Both ways of learning of one resize (the signal's descriptor and the
  // library's KEY_RESIZE) end here; the second finds nothing new. A signal
  // that leaves the size as it was still redraws: the terminal may have
  // lost what it showed on the way.
  if (!signalled && rows == laidOutRows_ && cols == laidOutCols_) return;
  CheckSize();
}

void Terminal::CheckSize() {
  int rows = 0;
  int cols = 0;
  getmaxyx(stdscr, rows, cols);
  laidOutRows_ = rows;
  laidOutCols_ = cols;
  tooSmall_ = !FitsScreen(rows, cols);
  werase(stdscr);
  shown_ = Frame{};  // whatever was on the terminal is gone: draw everything
  if (tooSmall_) {
    ShowEnlargeNotice(rows, cols);
  } else {
    clearok(stdscr, TRUE);
    Present();
  }
}

void Terminal::ShowEnlargeNotice(int rows, int cols) {
  const auto lines = WrapNotice(kEnlargeNotice, cols);
  wattr_set(stdscr, A_NORMAL, static_cast<short>(PairFor(7, 0)), nullptr);
  const int top = rows > static_cast<int>(lines.size()) ? (rows - static_cast<int>(lines.size())) / 2 : 0;
  for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < rows; ++i) {
    const int left = (cols - static_cast<int>(lines[i].size())) / 2;
    mvwaddnstr(stdscr, top + static_cast<int>(i), left < 0 ? 0 : left, lines[i].c_str(), cols);
  }
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  if (cursorState_ != 0 && !keepCursor_) cursorState_ = curs_set(0) == ERR ? -1 : 0;
  clearok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::LendInput(bool lent) {
  if (active_) typeahead(lent ? -1 : STDIN_FILENO);
}

void Terminal::FailIfGone() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  const bool hungUp = poll(&fd, 1, 0) == 1 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  // A blocking read that keeps failing without a hang-up is the end of the
  // input; going on would spin.
  if (hungUp || ++failedReads_ > kMaxFailedReads) {
    throw std::runtime_error("the terminal has gone away");
  }
}

void Terminal::PushBack(const std::string& chars) {
  // The library returns pushed-back input last in, first out.
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    unget_wch(static_cast<wchar_t>(static_cast<unsigned char>(*it)));
  }
}

Key Terminal::ReadEscape() {
  // The library matched no known sequence within the Esc delay; what is
  // already waiting right behind the Esc may still be a cursor or function
  // key sequence that this terminal's description lacks.
  std::string sequence;
  wtimeout(stdscr, 0);
  wint_t ch = 0;
  while (sequence.size() < 16) {
    const int rc = wget_wch(stdscr, &ch);
    if (rc == KEY_CODE_YES) {
      PushBack(sequence);
      ungetch(static_cast<int>(ch));
      return keys::kEsc;
    }
    if (rc != OK || ch > 127) {
      if (rc == OK) unget_wch(static_cast<wchar_t>(ch));
      break;
    }
    sequence += static_cast<char>(ch);
    if (sequence.size() == 1 && ch != '[' && ch != 'O') break;
    if (IsCompleteEscapeSequence(sequence)) return *DecodeEscapeSequence(sequence);
    wtimeout(stdscr, kSequenceGapMs);
  }
  PushBack(sequence);
  return keys::kEsc;
}

std::optional<Key> Terminal::ReadKey(bool wait) {
  if (!active_) return std::nullopt;
  for (;;) {
    wtimeout(stdscr, wait ? -1 : 0);
    wint_t ch = 0;
    errno = 0;
    const int rc = wget_wch(stdscr, &ch);
    if (rc == ERR) {
      if (!wait) return std::nullopt;
      if (errno == EINTR) {
        HandleResize();  // in case the library let a resize signal pass unreported
      } else {
        FailIfGone();
      }
      continue;
    }
    failedReads_ = 0;
    TraceKeyRead();
    std::optional<Key> key;
    if (rc == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        HandleResize();
        continue;  // a key typed meanwhile is still there
      }
      key = DecodeKeyCode(static_cast<int>(ch));
    } else if (ch == kEsc) {
      key = ReadEscape();
    } else {
      key = DecodeCharacter(static_cast<char32_t>(ch));
    }
    // Keys typed while the enlarge notice hides the screen would act unseen:
    // they are dropped (without waiting, the next read finds nothing).
    if (key && !tooSmall_) return key;
  }
}

std::optional<Key> TerminalKeyboard::Inkey() {
  terminal_.PresentIfChanged();
  return terminal_.ReadKey(false);
}

Key TerminalKeyboard::WaitKey() {
  terminal_.Present();
  // Only a terminal already given back has no key to wait for; a key that
  // means nothing lets the caller go on as it did.
  return terminal_.ReadKey(true).value_or(Key::Extended(kUnknownScan));
}

}  // namespace platform
